#pragma once

/**
 * A short look at the program that holds the desktop's clipboard, taken before its content is
 * asked for. Some clipboards hand the content over by asking the holding program for it; when
 * that program hangs, the question goes unanswered and the asker waits.
 */
class ClipboardOwnerCheck
{
public:
    /**
     * Which of the desktop's clipboards: the one copy and paste use, or the primary selection
     * (the text last selected anywhere, which a middle click pastes).
     */
    enum class Selection { Clipboard, Primary };

    virtual ~ClipboardOwnerCheck() = default;

    /**
     * True when another program holds the clipboard and does not answer a question about it
     * within the check's time limit. False when nobody holds the clipboard, when its holder
     * answered, and when the check cannot tell. Never waits longer than its time limit.
     * Throws nothing.
     */
    virtual bool ownerIsSilent(Selection selection) = 0;
};
