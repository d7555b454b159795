#pragma once

#include "ui/clipboardport.h"

class QClipboard;

/**
 * The desktop's clipboard, through Qt. Other programs give and take ordinary Unicode text with
 * LF breaks; the chapter's code page bytes are converted on the way in and out, so Chinese
 * reaches them as Chinese.
 *
 * Qt's clipboard has no open and close of its own: each operation takes the clipboard object
 * afresh and keeps nothing between commands. An X11 or Wayland clipboard cannot be held shut
 * by another program (taking it over is always allowed), so the clipboard counts as impossible
 * to open only when this process has no GUI application to reach the desktop's clipboard with.
 */
class SystemClipboard : public ClipboardPort
{
public:
    /**
     * Places the text for other programs: CR LF becomes LF, code page characters become their
     * Unicode characters. Bytes that form no character stay as the editor's escapes, which this
     * program reads back as the same bytes and other programs see as replacement characters.
     * Throws Failure "Cannot open clipboard" without a GUI application.
     */
    void putText(const QByteArray &bytes) override;

    /**
     * The clipboard's text in code page bytes: any line break (LF, CR LF, a lone CR) becomes
     * CR LF, characters outside code page 936 take their GB18030 four-byte form, and the bytes
     * end before the first NUL. Empty when the clipboard holds no text. Throws Failure
     * "Cannot open clipboard" without a GUI application.
     */
    QByteArray getText() override;

private:
    static QClipboard &open();
};
