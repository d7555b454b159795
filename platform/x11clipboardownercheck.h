#pragma once

#include "platform/clipboardownercheck.h"

#include <chrono>

/**
 * Asks the holder of an X11 clipboard (CLIPBOARD, or PRIMARY for the primary selection) which
 * forms it offers (the question every holder must answer first, and the cheapest to answer)
 * and waits for the answer a bounded time.
 *
 * The check has a connection to the X server of its own, made for the one check and closed
 * after it: the answer arrives as an event, and Qt's connection hands all of its events to
 * Qt, whose own wait for an unanswered clipboard is five seconds and ends as if the clipboard
 * were empty. It connects to the server $DISPLAY names, the one Qt connects to.
 *
 * The program's own window must not be the holder while the check waits: the program cannot
 * answer itself while it waits. Ask only when the clipboard is another program's.
 */
class X11ClipboardOwnerCheck : public ClipboardOwnerCheck
{
public:
    // An answer about the forms takes a few milliseconds from a program that is running at
    // all; half a second leaves a busy program time and is still felt as a short pause.
    static constexpr std::chrono::milliseconds DefaultLimit{500};

    explicit X11ClipboardOwnerCheck(std::chrono::milliseconds limit = DefaultLimit);

    /** See ClipboardOwnerCheck. Without an X server to connect to it cannot tell: false. */
    bool ownerIsSilent(Selection selection) override;

private:
    std::chrono::milliseconds m_limit;
};
