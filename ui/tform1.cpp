#include "ui/tform1.h"

#include "frame/mainwindowlayout.h"
#include "platform/folderwatcher.h"
#include "platform/x11windowmanager.h"
#include "skin/plainpalette.h"
#include "skin/skinfont.h"
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "ui/announcer.h"
#include "ui/clipboardport.h"
#include "ui/createchild.h"
#include "ui/findwindow.h"
#include "ui/historywindow.h"
#include "ui/noticetexts.h"
#include "ui/skinaccessibility.h"
#include "ui/skinstyle.h"
#include "ui/tbsbusinessskinform.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinlinklabel.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinpanel.h"
#include "ui/tbsskinscrollbar.h"
#include "ui/tbsskinstdlabel.h"
#include "ui/tbsskinxformbutton.h"
#include "ui/wordcountbox.h"

#include "chapters/chapterfiles.h"

#include <QResizeEvent>
#include <QTimer>

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace {

TbsSkinButton *makeButton(const QString &caption, QWidget *parent, int left, int top)
{
    auto *button = createChild<TbsSkinButton>(caption, parent);
    button->setGeometry(left, top, 75, 25);
    return button;
}

TbsSkinXFormButton *makeXFormButton(const QString &caption, QWidget *parent, int left, int top)
{
    auto *button = createChild<TbsSkinXFormButton>(caption, parent);
    button->setGeometry(left, top, 75, 25);
    return button;
}

} // namespace

TForm1::TForm1(const WindowNames &names, FailureDisplay &failures, UrlOpener &urlOpener,
               ClipboardPort &clipboard, CreateHandler onCreate,
               BackgroundSync::SyncFunction syncToDisk, QWidget *parent)
    // The editor exists before the chapter logic and the edit commands that work on it.
    : QWidget(parent), Memo1(createChild<TbsSkinMemo>(this)), m_guard(failures),
      m_saveSync(std::move(syncToDisk)),
      m_history(ChapterHistory::defaultRoot(), chapterFolderPath()), m_historyKeeper(m_history),
      m_versionChooser(names.title, this),
      m_chapters(*Memo1, m_saveSync, m_versionChooser, m_historyKeeper),
      m_conflictNotice(names.title, this),
      m_conflictCopies(chapterFolderPath(), m_historyKeeper, m_conflictNotice),
      m_chapterFolderWatcher(new FolderWatcher(this)), m_historyTimer(new QTimer(this)),
      m_otherProgramTimer(new QTimer(this)), m_editCommands(*Memo1, clipboard),
      m_chapterFind(*Memo1, m_chapters), m_onCreate(std::move(onCreate))
{
    connect(m_chapterFolderWatcher, &FolderWatcher::entryChanged, this,
            &TForm1::chapterFolderChanged);
    // The history's quiet work (a timed version, thinning) runs between keys, never on one.
    m_historyTimer->setInterval(HistoryCheckInterval);
    connect(m_historyTimer, &QTimer::timeout, this,
            [this] { m_guard.run([this] { m_chapters.keepDueVersion(); }); });
    m_historyTimer->start();
    // Runs only while another program's writing of a chapter is followed.
    m_otherProgramTimer->setInterval(ChapterSwitcher::LookInterval);
    connect(m_otherProgramTimer, &QTimer::timeout, this, [this] {
        m_guard.run([this] { m_chapters.lookAgain(); });
        followChapterState();
    });
    // The news comes from the syncing thread: it is shown on this one, as a handler of its own.
    m_saveSync.setFailureListener([this](const std::string &) {
        QMetaObject::invokeMethod(
            this, [this] { showSyncFailures(); }, Qt::QueuedConnection);
    });
    createControls(names, urlOpener);
    // The editor's own paste asks the clipboard the same question as the Paste command, and
    // its middle-click paste asks it of the primary selection.
    Memo1->setClipboardCheck([&clipboard] { return clipboard.holderIsSilent(); });
    Memo1->setSelectionCheck([&clipboard] { return clipboard.selectionHolderIsSilent(); });
    // Opened once the menu has closed, rather than inside the menu's own event loop.
    const auto later = [this](void (TForm1::*open)()) {
        return [this, open] { QMetaObject::invokeMethod(this, open, Qt::QueuedConnection); };
    };
    Memo1->setChapterRequests({
        later(&TForm1::showHistory),
        later(&TForm1::showFind),
        later(&TForm1::showReplace),
        later(&TForm1::showWordCount),
        [this] {
            m_guard.run([this] { m_findWindow->findAgain(TextFinder::Direction::Forward); });
        },
        [this] {
            m_guard.run([this] { m_findWindow->findAgain(TextFinder::Direction::Backward); });
        },
    });
    // The frame goes round the finished window, growing it so the client area keeps its size.
    bsBusinessSkinForm1 = createChild<TbsBusinessSkinForm>(this, bsSkinData1);
    // The frame paints itself; its system menu is drawn through the skin style, as the
    // editor's context menu is.
    bsBusinessSkinForm1->setStyle(m_skinStyle.get());
    m_aboutPanel = std::make_unique<AboutPanel>(*this, *bsSkinPanel2);
    m_findWindow = createChild<FindWindow>(m_chapterFind, *Memo1, m_guard, this);
    m_findWindow->setEditorAnnouncer(m_announcer);
    FormCreate();
}

TForm1::~TForm1()
{
    m_saveSync.setFailureListener(nullptr);
    // The controls draw through the skin style until they are gone; free them before it.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

void TForm1::createControls(const WindowNames &names, UrlOpener &urlOpener)
{
    setWindowTitle(names.title);
    // The controls inherit these; the desktop's own palette would put dark text boxes on the
    // light skin under a dark theme.
    setPalette(plainPalette());
    setFont(fontWithWindowsHeight(QStringLiteral("MS Sans Serif"), -11));

    // The stored skin is unpacked in memory here, before any control is drawn.
    bsSkinData1 = createChild<TbsSkinData>(this);
    bsCompressedStoredSkin1 = createChild<TbsCompressedStoredSkin>(this);
    bsCompressedStoredSkin1->loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
    bsSkinData1->setCompressedStoredSkin(bsCompressedStoredSkin1);
    m_skinStyle = std::make_unique<SkinStyle>(*bsSkinData1);

    bsSkinPanel1 = createChild<TbsSkinPanel>(this);
    bsSkinButton1 = makeButton(chapterName(1), bsSkinPanel1, 24, 48);
    bsSkinXFormButton1 = makeXFormButton(chapterName(2), bsSkinPanel1, 24, 82);
    bsSkinXFormButton2 = makeXFormButton(chapterName(3), bsSkinPanel1, 24, 117);
    bsSkinButton2 = makeButton(chapterName(4), bsSkinPanel1, 24, 152);
    bsSkinButton3 = makeButton(QStringLiteral("全选"), bsSkinPanel1, 24, 192);
    bsSkinButton4 = makeButton(QStringLiteral("复制"), bsSkinPanel1, 24, 226);
    bsSkinButton5 = makeButton(QStringLiteral("粘贴"), bsSkinPanel1, 24, 261);
    bsSkinButton6 = makeButton(QStringLiteral("关于"), bsSkinPanel1, 24, 296);

    bsSkinScrollBar1 = createChild<TbsSkinScrollBar>(this);

    bsSkinPanel2 = createChild<TbsSkinPanel>(this);
    bsSkinPanel2->setBorderStyle(TbsSkinPanel::bvRaised);
    bsSkinPanel2->setGeometry(MainWindowLayout::AboutPanelDesignRect);
    bsSkinPanel2->hide();
    bsSkinStdLabel1 = createChild<TbsSkinStdLabel>(names.title, bsSkinPanel2);
    bsSkinStdLabel1->setGeometry(33, 24, 265, 13);
    bsSkinLinkLabel1 =
        createChild<TbsSkinLinkLabel>(names.siteHost, names.siteUrl, urlOpener, bsSkinPanel2);
    bsSkinLinkLabel1->setGeometry(96, 48, 102, 14);
    bsSkinButton7 = makeButton(QStringLiteral("确定"), bsSkinPanel2, 110, 184);
    Memo2 = createChild<TbsSkinMemo>(bsSkinPanel2);
    Memo2->setGeometry(55, 80, 185, 89);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setPlainText(NoticeStoredLines.join(QLatin1Char('\n')));

    connect(bsSkinButton1, &QAbstractButton::clicked, this, &TForm1::bsSkinButton1Click);
    connect(bsSkinXFormButton1, &QAbstractButton::clicked, this, &TForm1::bsSkinXFormButton1Click);
    connect(bsSkinXFormButton2, &QAbstractButton::clicked, this, &TForm1::bsSkinXFormButton2Click);
    connect(bsSkinButton2, &QAbstractButton::clicked, this, &TForm1::bsSkinButton2Click);
    connect(bsSkinButton3, &QAbstractButton::clicked, this, &TForm1::bsSkinButton3Click);
    connect(bsSkinButton4, &QAbstractButton::clicked, this, &TForm1::bsSkinButton4Click);
    connect(bsSkinButton5, &QAbstractButton::clicked, this, &TForm1::bsSkinButton5Click);
    connect(bsSkinButton6, &QAbstractButton::clicked, this, &TForm1::bsSkinButton6Click);
    connect(bsSkinButton7, &QAbstractButton::clicked, this, &TForm1::bsSkinButton7Click);
    connect(Memo1, &TbsSkinMemo::changed, this, &TForm1::Memo1Change);

    Memo1->setVScrollBar(bsSkinScrollBar1);
    applySkin();
    arrangeTabOrder();
    nameForScreenReaders();

    move(206, 137);
    const QMargins frame = contentsMargins();
    resize(DesignClientWidth + frame.left() + frame.right(),
           DesignClientHeight + frame.top() + frame.bottom());
    layoutControls();
}

void TForm1::applySkin()
{
    // Memo2 and the link label are drawn plain: they name no skin.
    const QList<QWidget *> skinned = {
        bsSkinPanel1,     bsSkinButton1, bsSkinXFormButton1, bsSkinXFormButton2, bsSkinButton2,
        bsSkinButton3,    bsSkinButton4, bsSkinButton5,      bsSkinButton6,      Memo1,
        bsSkinScrollBar1, bsSkinPanel2,  bsSkinStdLabel1,    bsSkinButton7};
    for (QWidget *widget : skinned) {
        widget->setStyle(m_skinStyle.get());
        dynamic_cast<SkinnedControl &>(*widget).setSkinData(bsSkinData1);
    }
}

void TForm1::nameForScreenReaders()
{
    // Read out as a window (see skinaccessibility.h), named by its title.
    installSkinAccessibility();
    // The buttons and labels are named by their captions. The editor, its scroll bar, the
    // notice and the panels show no text of their own to be named by.
    bsSkinPanel1->setAccessibleName(QStringLiteral("命令面板"));
    Memo1->setAccessibleName(QStringLiteral("正文"));
    Memo1->setAccessibleDescription(QStringLiteral("当前章节的正文，每次修改都立即自动保存"));
    bsSkinScrollBar1->setAccessibleName(QStringLiteral("正文"));
    bsSkinPanel2->setAccessibleName(QStringLiteral("关于"));
    Memo2->setAccessibleName(QStringLiteral("说明"));
    m_announcer = createChild<Announcer>(this);
}

void TForm1::tellChapter(bool announce)
{
    const QString chapter = chapterName(m_chapters.state().CurrentChapter);
    if (chapter.isEmpty())
        return;
    // Read out whenever the focus reaches the editor. The chapter buttons keep the focus, so
    // a switch is announced as well: a reader presents only the focused control's changes.
    Memo1->setAccessibleDescription(chapter + QStringLiteral("的正文，每次修改都立即自动保存"));
    if (announce)
        m_announcer->announce(QStringLiteral("已打开") + chapter);
}

void TForm1::arrangeTabOrder()
{
    // The editor was made first, for the chapter logic; its place in the cycle is after the
    // command buttons. Chapters 2 and 3 and the scroll bar take no focus and are skipped.
    const QList<QWidget *> order = {bsSkinButton1, bsSkinButton2, bsSkinButton3,
                                    bsSkinButton4, bsSkinButton5, bsSkinButton6,
                                    Memo1,         bsSkinButton7, Memo2};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void TForm1::layoutControls()
{
    // The client area is the contents rectangle: a frame drawn by the window itself sits in
    // its contents margins.
    const MainWindowLayout::Geometry geometry =
        MainWindowLayout::place(contentsRect(), QSize(DesignClientWidth, DesignClientHeight));
    bsSkinPanel1->setGeometry(geometry.commandPanel);
    bsSkinScrollBar1->setGeometry(geometry.scrollBar);
    Memo1->setGeometry(geometry.editor);
    bsSkinPanel2->setGeometry(geometry.aboutPanel);
}

void TForm1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A frame drawn by the window changes the contents margins, and with them the client area.
    if (event->type() == QEvent::ContentsRectChange)
        layoutControls();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void TForm1::FormCreate()
{
    m_guard.run([this] {
        if (m_onCreate)
            m_onCreate(*this);
        tellChapter(false);
    });
    // A history that cannot be written ends no start-up: it is told once that is done.
    m_guard.run([this] { m_chapters.reportHistoryFailure(); });
    followChapterState();
    // Watched first: a copy left while this look runs is reported, not missed.
    m_guard.run([this] { m_conflictCopies.look(); });
}

void TForm1::followChapterState()
{
    // Taken up again after the folder was gone (unmounted, moved away) once it is back; a
    // watch that holds costs nothing here.
    m_chapterFolderWatcher->watch(m_chapters.watchedFolder());
    // With no chapter open (a start that could not open one, a switch that failed) nothing
    // typed would be saved anywhere: the editor takes no typing until a chapter opens.
    Memo1->setReadOnly(!m_chapters.isChapterOpen());
    // Started once, not again at each key: a writer typing on must not put the look off.
    if (!m_chapters.needsLooks())
        m_otherProgramTimer->stop();
    else if (!m_otherProgramTimer->isActive())
        m_otherProgramTimer->start();
}

void TForm1::chapterFolderChanged(const QString &name)
{
    m_guard.run([this, &name] { m_chapters.chapterFolderChanged(name); });
    m_guard.run([this, &name] { m_conflictCopies.entryChanged(name); });
    followChapterState();
}

void TForm1::bringToFront()
{
    m_guard.run([this] {
        // Before start-up has ended the window is not shown; it comes up active then anyway.
        if (!isVisible())
            return;
        // A minimized window comes back in the state it had (maximized, rolled up, normal).
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        // Under X11 Qt asks the window manager through _NET_ACTIVE_WINDOW; a Wayland
        // compositor may refuse a request that comes with no activation token.
        activateWindow();
        x11FocusWithoutManager(winId());
    });
}

void TForm1::Memo1Change()
{
    m_guard.run([this] { m_chapters.Memo1Change(); });
    followChapterState();
}

void TForm1::bsSkinButton1Click()
{
    switchTo(1);
}

void TForm1::bsSkinXFormButton1Click()
{
    switchTo(2);
}

void TForm1::bsSkinXFormButton2Click()
{
    switchTo(3);
}

void TForm1::bsSkinButton2Click()
{
    switchTo(4);
}

void TForm1::switchTo(int chapter)
{
    m_guard.run([this, chapter] {
        m_chapters.SwitchToChapter(chapter);
        tellChapter(true);
    });
    m_guard.run([this] { m_chapters.reportHistoryFailure(); });
    followChapterState();
    // The chapter left gets no next save to report a failed sync of it.
    showSyncFailures();
}

void TForm1::showSyncFailures()
{
    for (int chapter = 1; chapter <= ChapterCount; ++chapter)
        m_guard.run([this, chapter] { m_chapters.checkSyncOf(chapter); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The writer is leaving: each saved chapter is on the disk, or they hear that it is not
    // before the program ends.
    // The editor's version is gone with the window: when another program wrote the chapter,
    // the writer chooses first.
    m_guard.run([this] { m_chapters.checkChapterOnDisk(); });
    m_guard.run([this] { m_chapters.keepVersionAtClose(); });
    m_historyTimer->stop();
    m_otherProgramTimer->stop();
    m_guard.run([this] { m_chapters.finishSaving(SyncBoundAtClose); });
    showSyncFailures();
    QWidget::closeEvent(event);
}

void TForm1::showHistory()
{
    m_guard.run([this] {
        const int chapter = m_chapters.state().CurrentChapter;
        if (!isChapter(chapter))
            return;
        HistoryWindow window(
            m_history, chapter, chapterName(chapter), Memo1->capacity().bytes, m_guard,
            [this, chapter](const QByteArray &bytes) { m_chapters.restoreVersion(chapter, bytes); },
            this);
        window.exec();
    });
}

void TForm1::showFind()
{
    m_guard.run([this] { m_findWindow->openAs(FindWindow::Mode::Find); });
}

void TForm1::showReplace()
{
    m_guard.run([this] { m_findWindow->openAs(FindWindow::Mode::Replace); });
}

void TForm1::showWordCount()
{
    m_guard.run([this] {
        const int chapter = m_chapters.state().CurrentChapter;
        if (!isChapter(chapter))
            return;
        if (!m_wordCountBox)
            m_wordCountBox = createChild<WordCountBox>(m_guard, this);
        // A copy of its own: sharing the editor's bytes, the count would make the next key
        // copy the whole chapter before it is drawn.
        const QByteArray text = Memo1->text();
        m_wordCountBox->count(chapter, QByteArray(text.constData(), text.size()),
                              Memo1->textCursor().selectedText());
    });
}

void TForm1::bsSkinButton3Click()
{
    m_guard.run([this] { m_editCommands.selectAll(); });
}

void TForm1::bsSkinButton4Click()
{
    m_guard.run([this] { m_editCommands.copy(); });
}

void TForm1::bsSkinButton5Click()
{
    m_guard.run([this] {
        const QString pasted = m_editCommands.paste();
        // A reader takes text inserted without a key of its own for the program's doing and
        // says nothing of it: the editor has the focus now, and the writer hears the text.
        constexpr qsizetype Heard = 500;
        m_announcer->announce(QStringLiteral("已粘贴"),
                              pasted.size() > Heard ? pasted.left(Heard) + QChar(0x2026) : pasted);
    });
}

void TForm1::bsSkinButton7Click()
{
    m_guard.run([this] { m_aboutPanel->hide(); });
}

void TForm1::bsSkinButton6Click()
{
    m_guard.run([this] {
        m_aboutPanel->show();
        // The focus stays on the button: the reader hears that the panel is shown and what it
        // says instead.
        m_announcer->announce(
            QStringLiteral("已显示关于面板"),
            QStringList{bsSkinStdLabel1->text(), bsSkinLinkLabel1->text(), Memo2->toPlainText()}
                .join(QStringLiteral("，")));
    });
}
