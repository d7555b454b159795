#pragma once

#include "chapters/chaptereditor.h"
#include "text/textfinder.h"
#include "ui/skinnedcontrol.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>

#include <functional>
#include <memory>
#include <vector>

class DocumentBytes;
class QMenu;

/**
 * The multi-line editor. Its text, as the rest of the program sees it, is the chapter file's
 * bytes; changed() is its change event, raised synchronously and only when the bytes changed:
 * for the writer's own keys and input-method text once the change is painted and the display
 * has drawn it, before the event that made it returns.
 *
 * Long lines wrap at the editor's width; Tab moves the focus on; the selection is hidden
 * while the editor lacks the focus. It shows no scroll bars of its own: a linked VScrollBar
 * is kept in step with the display lines instead. Font and colours come from the skin's
 * "memo" object; without it, DefaultFont in DefaultFontColor on the window colour.
 */
class TbsSkinMemo : public QPlainTextEdit, public ChapterEditor, public SkinnedControlOf<MemoLook>
{
    Q_OBJECT

public:
    explicit TbsSkinMemo(QWidget *parent = nullptr);
    ~TbsSkinMemo() override;

    QByteArray text() const override;
    TextCapacity capacity() const override;
    /** Sets a capacity other than the editor's own (TextCapacity::editor()). */
    void setCapacity(const TextCapacity &capacity) { m_capacity = capacity; }

    /**
     * True when inserting the text at the caret keeps the editor within its capacity. Typing,
     * input-method text and pasting that would not are refused: nothing is inserted, so no
     * chapter is ever written that the program would refuse to open.
     */
    bool acceptsInsertion(const QString &inserted) const;
    void replaceText(const QByteArray &bytes) override;
    void clear() override;
    /** Keeps the caret at the start and scrolls to the top, as a load does, but can be undone. */
    void replaceTextAsEdit(const QByteArray &bytes) override;
    qsizetype takeRemovedCharacters() override;
    QByteArray textBeforeLastChange() const override;

    /** Encoded length of a paragraph, without its line break. */
    qsizetype paragraphBytes(int blockNumber) const;

    /**
     * While the document announces an edit (contentsChange), the @p count characters the edit
     * removed from @p position on, paragraph ends as '\n'; null where they cannot be told.
     * Costs the paragraphs they lay in, never the whole text. Throws nothing.
     */
    QString removedText(int position, int count) const;

    QScrollBar *VScrollBar() const { return m_vScrollBar.data(); }
    /**
     * Links the scroll bar that scrolls this editor. While all display lines fit, the bar is
     * disabled with range and position 0; otherwise its range runs to the last first-visible
     * line and its position is the first visible line. Moving the bar scrolls the editor.
     */
    void setVScrollBar(QScrollBar *bar);

    /**
     * Tells the editor how to learn that the clipboard's holder does not answer. The editor's
     * own paste (Ctrl+V, Shift+Insert, its context menu) then does nothing instead of waiting
     * for it, and the menu offers no Paste.
     */
    void setClipboardCheck(std::function<bool()> holderIsSilent)
    {
        m_holderIsSilent = std::move(holderIsSilent);
    }

    /**
     * Replaces how the editor, having painted a writer's change, waits until the display has
     * drawn it before raising changed(): by default a round trip to the X server, nothing on
     * other platforms.
     */
    void setDisplayWait(std::function<void()> wait) { m_waitForDisplay = std::move(wait); }

    /**
     * Tells the editor how to learn that the primary selection's holder does not answer. A
     * middle click then pastes nothing instead of waiting for it.
     */
    void setSelectionCheck(std::function<bool()> holderIsSilent)
    {
        m_selectionHolderIsSilent = std::move(holderIsSilent);
    }

    /**
     * What the chapter editor offers beyond editing: its context menu's last items and keys
     * the editor has no use for. Other editors (the About panel's notice) have none of them.
     */
    struct ChapterRequests
    {
        std::function<void()> showHistory;  // "历史版本…"
        std::function<void()> find;         // "查找…", Ctrl+F
        std::function<void()> replace;      // "替换…", Ctrl+H
        std::function<void()> countWords;   // "字数统计…", Ctrl+Shift+G
        std::function<void()> findNext;     // F3
        std::function<void()> findPrevious; // Shift+F3
    };

    /**
     * Gives the context menu, after a separator, "历史版本…", then after another "查找…",
     * "替换…" and "字数统计…", and the editor the keys above. While the editor takes no
     * typing (no chapter is open) they are disabled, and find and replace also on an empty
     * text; their keys then only beep.
     */
    void setChapterRequests(ChapterRequests requests) { m_requests = std::move(requests); }

    /**
     * Selects the match and scrolls it into view. While the editor lacks the focus, which hides
     * its selection, this selection is drawn in the selection's colours all the same, until the
     * editor has the focus again or the text changes.
     */
    void showMatch(const TextMatch &match);
    /** Stops drawing a match shown while the editor lacked the focus. */
    void clearMatch();

    /**
     * Replaces each of the matches (in document order, none overlapping, each within one
     * paragraph) by replacement, as one edit: one change event, one step for Undo. The caret
     * and the selection stay on the text they were on (one inside a match moves to its start)
     * and the view stays where it was. Throws Failure "Text exceeds memo capacity" when the
     * result would not fit the editor's capacity, or "A replacement cannot hold a line break",
     * before changing anything.
     */
    void replaceMatches(const std::vector<TextMatch> &matches, const QString &replacement);
    /** Throws the Failure replaceMatches() would throw for these, changing nothing. */
    void checkReplacement(const std::vector<TextMatch> &matches, const QString &replacement) const;
    /** replaceMatches() for matches checkReplacement() has let through. */
    void replaceCheckedMatches(const std::vector<TextMatch> &matches, const QString &replacement);

    /**
     * The editor's context menu, built afresh from the editor's and the clipboard's state:
     * Undo, Cut, Copy, Paste, Delete and Select All with their enable rules, and the chapter's
     * items when they were set.
     */
    std::unique_ptr<QMenu> createContextMenu();

Q_SIGNALS:
    void changed();

protected:
    void applySkin() override;
    /**
     * What the editor's own copy, cut and drag hand to other programs: the selected text as
     * plain text alone, in the very form the Copy command places (SystemClipboard).
     */
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    /** Raises changed(), or holds it back while showBeforeAnnouncing() runs an edit. */
    void announceChange();
    /**
     * Runs a writer's edit (a key, input-method text) and, if it changed the text, brings the
     * change to the screen and waits until the display has drawn it before raising changed(),
     * whose handler may take a while (the save) and would otherwise delay the drawing.
     */
    void showBeforeAnnouncing(const std::function<void()> &edit);
    void syncScrollBar();
    void scrollToLine(int line);
    void deleteSelection();
    void showSelectionUnfocused(bool shown);
    /** Runs a chapter request for a key: false when the key is none of theirs. */
    bool runChapterKey(const QKeyEvent *event);

    DocumentBytes *m_bytes;
    QPointer<QScrollBar> m_vScrollBar;
    QMetaObject::Connection m_barMoved;
    bool m_syncingBar = false;
    int m_holdingChange = 0;
    bool m_changeHeld = false;
    TextCapacity m_capacity = TextCapacity::editor();
    std::function<bool()> m_holderIsSilent;
    std::function<bool()> m_selectionHolderIsSilent;
    std::function<void()> m_waitForDisplay;
    ChapterRequests m_requests;
    // A match is drawn while the editor lacks the focus (showMatch).
    bool m_matchShown = false;
};
