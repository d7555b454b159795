#include "ui/editcommands.h"

#include "chapters/chapterstate.h"
#include "chapters/textcapacity.h"
#include "failure/failure.h"
#include "text/codepage.h"
#include "text/linebreaks.h"
#include "ui/clipboardport.h"
#include "ui/tbsskinmemo.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Edits made while this lives leave no undo step. Qt empties the whole undo and redo history
// when undo is switched off; that is also the only state that stays sound, since a step
// recorded before the append would be replayed against a text it no longer describes.
class UndoSuspended
{
public:
    explicit UndoSuspended(QTextDocument &document) : m_document(document)
    {
        m_document.setUndoRedoEnabled(false);
    }
    ~UndoSuspended() { m_document.setUndoRedoEnabled(true); }
    UndoSuspended(const UndoSuspended &) = delete;
    UndoSuspended &operator=(const UndoSuspended &) = delete;

private:
    QTextDocument &m_document;
};

} // namespace

EditCommands::EditCommands(TbsSkinMemo &memo, ClipboardPort &clipboard)
    : m_memo(memo), m_clipboard(clipboard)
{
}

void EditCommands::selectAll()
{
    m_memo.selectAll();
    // The editor's own copy leaves the clipboard alone when there is nothing to copy, as its
    // context menu's Copy does.
    m_memo.copy();
    m_memo.setFocus(Qt::OtherFocusReason);
}

void EditCommands::copy()
{
    // The editor gives a paragraph separator between the selected lines; the code page writes
    // it as CR LF.
    m_clipboard.putText(CodePage::encode(m_memo.textCursor().selectedText()));
    m_memo.setFocus(Qt::OtherFocusReason);
}

QString EditCommands::paste()
{
    // No chapter is open: what was pasted would be saved nowhere.
    if (m_memo.isReadOnly())
        throw Failure(NoChapterOpenMessage);
    const QByteArray pasted = m_clipboard.getText();
    const QByteArray text = m_memo.text();
    const QByteArray &lineBreak = LineBreaks::CrLf;
    const QByteArray inserted =
        text.isEmpty() || text.endsWith(lineBreak) ? pasted + lineBreak : lineBreak + pasted;
    // Refused whole before anything changes: no part of it is inserted, nothing is saved.
    const int lastParagraph = m_memo.document()->blockCount() - 1;
    if (!m_memo.capacity().holdsAfterInserting(text.size(), lastParagraph + 1,
                                               m_memo.paragraphBytes(lastParagraph), inserted))
        throw Failure(TextCapacity::ExceededMessage);

    // The focus moves first: a screen reader that hears of the caret in an editor before the
    // editor has the focus takes the editor in silently, without saying where the focus went.
    m_memo.setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = m_memo.textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    {
        const UndoSuspended noUndo(*m_memo.document());
        // One edit block is one change of the document, so the editor raises its change event
        // (and the chapter is saved) once, however many lines the text brings. The decoding is
        // exact: the editor gives back the very bytes inserted.
        cursor.beginEditBlock();
        cursor.insertText(CodePage::decode(inserted));
        cursor.endEditBlock();
    }
    m_memo.setTextCursor(cursor);
    m_memo.ensureCursorVisible();
    return CodePage::decode(pasted);
}
