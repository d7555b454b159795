#pragma once

#include "chapters/backgroundsync.h"
#include "chapters/chapterhistory.h"
#include "chapters/chapterswitcher.h"
#include "chapters/conflictwatch.h"
#include "chapters/historykeeper.h"
#include "failure/handlerguard.h"
#include "ui/aboutpanel.h"
#include "ui/chapterfind.h"
#include "ui/editcommands.h"
#include "ui/messageboxconflictnotice.h"
#include "ui/messageboxversionchooser.h"
#include "ui/windownames.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class Announcer;
class ClipboardPort;
class FailureDisplay;
class FindWindow;
class FolderWatcher;
class QTimer;
class SkinStyle;
class TbsBusinessSkinForm;
class TbsCompressedStoredSkin;
class UrlOpener;
class WordCountBox;
class TbsSkinButton;
class TbsSkinData;
class TbsSkinLinkLabel;
class TbsSkinMemo;
class TbsSkinPanel;
class TbsSkinScrollBar;
class TbsSkinStdLabel;
class TbsSkinXFormButton;

/**
 * The program's one window: the command panel with the chapter and edit buttons, the chapter
 * editor with its scroll bar, and the About panel lying hidden above the editor.
 * Each handler runs behind the shared handler boundary, so a failure ends just that handler.
 */
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    /** The work of the creation handler, run once the controls exist and before showing. */
    using CreateHandler = std::function<void(TForm1 &)>;

    /** syncToDisk makes the chapter saves durable (tests fail it); none: fsync. */
    TForm1(const WindowNames &names, FailureDisplay &failures, UrlOpener &urlOpener,
           ClipboardPort &clipboard, CreateHandler onCreate,
           BackgroundSync::SyncFunction syncToDisk = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    ChapterSwitcher &chapters() { return m_chapters; }
    /** The find window, owned by this one; hidden until Ctrl+F or Ctrl+H. */
    FindWindow *findWindow() const { return m_findWindow; }
    /** The 字数 box; none until first asked for. */
    WordCountBox *wordCountBox() const { return m_wordCountBox; }
    /** The chapters' history, kept in the user's data folder. */
    ChapterHistory &history() { return m_history; }

    /** How often the window looks whether a timed version of the chapter is due. */
    static constexpr std::chrono::seconds HistoryCheckInterval{30};
    /**
     * False when a chapter's newest save is known not to be on the disk (its failure has been
     * shown, at the latest when the window closed): the program then ends with a failure.
     */
    bool allSavesDurable() { return m_chapters.allSavesDurable(); }

    /**
     * Brings the window to the front and makes it the active one, as a second start of the
     * program in the same folder asks. Does nothing while the window is not shown yet.
     */
    void bringToFront();
    /** The style that draws the skinned controls from bsSkinData1; it caches drawn pieces. */
    SkinStyle *skinStyle() const { return m_skinStyle.get(); }

    static constexpr int DesignClientWidth = 862;
    static constexpr int DesignClientHeight = 449;
    /** How long closing the window waits for the syncs still pending, at most. */
    static constexpr std::chrono::seconds SyncBoundAtClose{10};

    TbsBusinessSkinForm *bsBusinessSkinForm1;
    TbsSkinData *bsSkinData1;
    TbsCompressedStoredSkin *bsCompressedStoredSkin1;
    TbsSkinPanel *bsSkinPanel1;
    TbsSkinButton *bsSkinButton1;
    TbsSkinXFormButton *bsSkinXFormButton1;
    TbsSkinXFormButton *bsSkinXFormButton2;
    TbsSkinMemo *Memo1;
    TbsSkinButton *bsSkinButton2;
    TbsSkinScrollBar *bsSkinScrollBar1;
    TbsSkinButton *bsSkinButton3;
    TbsSkinButton *bsSkinButton4;
    TbsSkinButton *bsSkinButton5;
    TbsSkinButton *bsSkinButton6;
    TbsSkinPanel *bsSkinPanel2;
    TbsSkinButton *bsSkinButton7;
    TbsSkinMemo *Memo2;
    TbsSkinStdLabel *bsSkinStdLabel1;
    TbsSkinLinkLabel *bsSkinLinkLabel1;

public Q_SLOTS:
    void bsSkinButton3Click();
    void bsSkinButton4Click();
    void bsSkinButton5Click();
    void bsSkinButton7Click();
    void bsSkinButton6Click();
    void Memo1Change();
    void bsSkinButton1Click();
    void bsSkinXFormButton1Click();
    void bsSkinXFormButton2Click();
    void bsSkinButton2Click();
    /** Another program may have written the current chapter's file. */
    void chapterFolderChanged(const QString &name);
    /** Opens the current chapter's history, from the editor's context menu. */
    void showHistory();
    /** Opens the find window (Ctrl+F) or the same with replacing (Ctrl+H). */
    void showFind();
    void showReplace();
    /** Shows the 字数 of the chapter, the selection and the novel (Ctrl+Shift+G). */
    void showWordCount();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void createControls(const WindowNames &names, UrlOpener &urlOpener);
    void applySkin();
    void arrangeTabOrder();
    void nameForScreenReaders();
    void layoutControls();
    void switchTo(int chapter);
    void showSyncFailures();
    /** Names the chapter now in the editor to screen readers, and announces it if asked. */
    void tellChapter(bool announce);

    // After every step of the chapter logic: the chapter folder watched, another program's
    // writing followed, the editor taking typing only while a chapter is open.
    void followChapterState();

    HandlerGuard m_guard;
    BackgroundSync m_saveSync;
    ChapterHistory m_history;
    HistoryKeeper m_historyKeeper;
    MessageBoxVersionChooser m_versionChooser;
    ChapterSwitcher m_chapters;
    MessageBoxConflictNotice m_conflictNotice;
    ConflictWatch m_conflictCopies;
    FolderWatcher *m_chapterFolderWatcher;
    QTimer *m_historyTimer;
    QTimer *m_otherProgramTimer;
    EditCommands m_editCommands;
    ChapterFind m_chapterFind;
    FindWindow *m_findWindow = nullptr;
    // Created when first asked for, and kept: it remembers its figures' chapter.
    WordCountBox *m_wordCountBox = nullptr;
    std::unique_ptr<AboutPanel> m_aboutPanel;
    // Tells a screen reader what changed beside the focus.
    Announcer *m_announcer = nullptr;
    CreateHandler m_onCreate;
    // Draws every skinned control; it outlives them (see the destructor).
    std::unique_ptr<SkinStyle> m_skinStyle;
};
