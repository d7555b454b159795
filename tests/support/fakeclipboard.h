#pragma once

#include "failure/failure.h"
#include "ui/clipboardport.h"

// A clipboard in the classic form: one NUL-ended text, or something else (a picture), or
// nothing; another program can hold it open, and then every operation fails.
class FakeClipboard : public ClipboardPort
{
public:
    enum class Content { Nothing, Text, Picture };

    Content content = Content::Nothing;
    QByteArray stored; // what was placed, as placed: a reader stops at its first NUL
    bool heldByAnotherProgram = false;
    int opens = 0;

    void putText(const QByteArray &bytes) override
    {
        open();
        content = Content::Text;
        stored = bytes;
    }
    QByteArray getText() override
    {
        open();
        if (content != Content::Text)
            return QByteArray();
        const qsizetype nul = stored.indexOf('\0');
        return nul < 0 ? stored : stored.left(nul);
    }

private:
    void open()
    {
        ++opens;
        if (heldByAnotherProgram)
            throw Failure(QStringLiteral("Cannot open clipboard"));
    }
};
