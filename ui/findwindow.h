#pragma once

#include "ui/fixedlook.h"

#include "ui/chapterfind.h"

#include <QDialog>
#include <QString>

#include <memory>

class Announcer;
class HandlerGuard;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TbsSkinMemo;

/**
 * The find window, over the main window and kept above it but not modal: the writer can go
 * back to the editor and type on while it is open. In replace mode it has a second field and
 * the buttons that replace.
 *
 * Return finds the next match, Shift+Return the one before (F3 and Shift+F3 as well); Escape
 * closes the window and gives the editor the focus. The window moves out of the way of a
 * match it would cover. What it found, or why not, is written below the buttons and told to a
 * screen reader with the match's paragraph.
 *
 * Its colours, font and style are the program's own and never the desktop theme's.
 */
class FindWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Find, Replace };

    FindWindow(ChapterFind &find, TbsSkinMemo &editor, HandlerGuard &guard, QWidget *owner);
    ~FindWindow() override;

    /**
     * Shows the window in mode, active, its phrase field focused and selected. The field holds
     * the editor's selection when that is part of one paragraph, otherwise the phrase last
     * looked for.
     */
    void openAs(Mode mode);

    /** Looks for the last phrase again from the editor (F3); opens the window when there is none.
     */
    void findAgain(TextFinder::Direction direction);

    /** Tells a screen reader what F3 found while the window is closed, beside the editor. */
    void setEditorAnnouncer(Announcer *announcer) { m_editorAnnouncer = announcer; }

    Mode mode() const { return m_mode; }
    /** What the window says of the last find or replace. */
    QString status() const;

    static const QString FindTitle;
    static const QString ReplaceTitle;
    /** "第 %1 段": where the match was found. */
    static const QString FoundText;
    static const QString WrappedAtEndText;
    static const QString WrappedAtStartText;
    /** "找不到“%1”。" */
    static const QString NotFoundText;
    static const QString ReplacedOneText;
    /** "已全部替换，共 %1 处。" */
    static const QString ReplacedAllText;
    /** "找不到“%1”，没有替换。" */
    static const QString NothingReplacedText;
    static const QString LineBreakText;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildControls();
    void setMode(Mode mode);
    ChapterFind::Query query() const;
    bool checkLineBreaks();
    void findNext(TextFinder::Direction direction);
    void replaceOne();
    void replaceAll();
    void tellFound(const ChapterFind::Found &found, TextFinder::Direction direction,
                   const QString &lead = QString());
    void tell(const QString &status, const QString &details = QString());
    void placeBesideOwner();
    void keepMatchInSight();
    void followPhrase();

    ChapterFind &m_find;
    TbsSkinMemo &m_editor;
    HandlerGuard &m_guard;
    Mode m_mode = Mode::Find;
    bool m_placed = false;
    QLabel *m_replacementLabel = nullptr;
    QLineEdit *m_phrase = nullptr;
    QLineEdit *m_replacement = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_status = nullptr;
    Announcer *m_announcer = nullptr;
    Announcer *m_editorAnnouncer = nullptr;
    // Last, so that it goes first: it frees the controls before their style.
    FixedLook m_look{*this};
};
