#pragma once

#include "ui/clipboardport.h"

class ClipboardOwnerCheck;
class QClipboard;
class QMimeData;

/**
 * The desktop's clipboard, through Qt. Other programs give and take ordinary Unicode text with
 * LF breaks; the chapter's code page bytes are converted on the way in and out, so Chinese
 * reaches them as Chinese.
 *
 * Qt's clipboard has no open and close of its own: each operation takes the clipboard object
 * afresh and keeps nothing between commands. An X11 or Wayland clipboard cannot be held shut
 * by another program (taking it over is always allowed); what comes closest is a holder that
 * hangs and never hands its content over. The clipboard counts as impossible to open when this
 * process has no GUI application to reach the desktop's clipboard with, and for reading when
 * the owner check finds the holder silent.
 */
class SystemClipboard : public ClipboardPort
{
public:
    /**
     * Without an owner check every read is left to Qt, which on X11 waits five seconds for a
     * silent holder and then reads an empty clipboard. The check is used for reading only, and
     * only while another program holds the clipboard.
     */
    explicit SystemClipboard(ClipboardOwnerCheck *ownerCheck = nullptr);

    /**
     * Places the text for other programs: CR LF becomes LF, code page characters become their
     * Unicode characters. Bytes that form no character stay as the editor's escapes, which this
     * program reads back as the same bytes and other programs see as question marks.
     * Throws Failure "Cannot open clipboard" without a GUI application.
     */
    void putText(const QByteArray &bytes) override;

    /**
     * The clipboard's text in code page bytes: any line break (LF, CR LF, a lone CR) becomes
     * CR LF, characters outside code page 936 take their GB18030 four-byte form, and the bytes
     * end before the first NUL. Empty when the clipboard holds no text. Throws Failure
     * "Cannot open clipboard" without a GUI application, and when another program holds the
     * clipboard but does not answer the owner check; nothing is read then.
     */
    QByteArray getText() override;

    /** The owner check's answer while another program holds the clipboard; false otherwise. */
    bool holderIsSilent() override;

    /** The same for the primary selection. */
    bool selectionHolderIsSilent() override;

    /**
     * The one form in which this program hands text to other programs, whether by the Copy
     * command or by the editor's own copy: plain text alone, as putText() describes it. The
     * caller owns the result until it hands it to the clipboard. Throws nothing.
     */
    static QMimeData *plainTextData(const QByteArray &bytes);

private:
    static QClipboard &open();

    ClipboardOwnerCheck *m_ownerCheck;
};
