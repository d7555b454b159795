#pragma once

#include <QByteArray>

/**
 * The clipboard as the edit commands see it: one plain text in the chapter's code page
 * (CR LF breaks), which ends at its first NUL byte. Each operation has the clipboard only
 * for its own duration and never waits for it.
 */
class ClipboardPort
{
public:
    virtual ~ClipboardPort() = default;

    /**
     * Discards everything the clipboard holds, in every form, and places the text (an empty
     * text included). Throws Failure "Cannot open clipboard" when the clipboard can't be had;
     * it then keeps what it held.
     */
    virtual void putText(const QByteArray &bytes) = 0;

    /**
     * The clipboard's text up to its first NUL byte; empty when it holds no text (nothing, or
     * only a picture). Throws Failure "Cannot open clipboard" when the clipboard can't be had.
     */
    virtual QByteArray getText() = 0;

    /**
     * True when another program holds the clipboard and does not answer: reading the clipboard
     * now would wait for it. Never waits longer than a short check. Throws nothing.
     */
    virtual bool holderIsSilent() { return false; }

    /**
     * The same for the primary selection, the text last selected anywhere that a middle click
     * pastes. Throws nothing.
     */
    virtual bool selectionHolderIsSilent() { return false; }
};
