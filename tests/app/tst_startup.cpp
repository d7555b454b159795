/*
 * Checks what building the main window TForm1 with a StartUp does to the working directory, the
 * browser automation object, the instance channel and the window. By the time createWindow
 * returns, StartUp has done its work. In a normal start it opens the community site, claims the
 * "novel" chapter folder and publishes it, creates an empty chapter 1, arms auto-save and shows
 * the one-line notice. If another holder already has the folder, it asks that holder to come
 * forward and writes nothing. The fakes record failures shown, opened URLs, browser calls, and
 * published or activated folders. Each test runs in a directory that ChapterDirFixture enters in
 * init and leaves in cleanup.
 */
#include "app/applicationnames.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "automation/automationregistry.h"
#include "chapters/chapterfiles.h"
#include "platform/instancechannel.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/fakeautomationobject.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakes.h"
#include "ui/noticetexts.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinxformbutton.h"
#include "ui/tform1.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTest>

// Records what start-up publishes and asks; an activation fails when a message is set.
class FakeInstanceChannel : public InstanceChannel
{
public:
    // Every folder identity that start-up published.
    QList<FolderIdentity> published;
    // Every folder identity that start-up asked to come forward, recorded even when the request
    // then fails.
    QList<FolderIdentity> activated;
    QString failure;
    // Always reports success and drops the callback, so no activation request ever arrives through
    // it.
    bool publish(const FolderIdentity &folder, std::function<void()>) override
    {
        published << folder;
        return true;
    }
    // Records the request first, then throws when failure is set. The test can therefore see both
    // the attempt and the message.
    void activate(const FolderIdentity &folder, const QString &folderPath) override
    {
        activated << folder;
        if (!failure.isEmpty())
            throw Failure(instanceUnreachableMessage(folderPath, failure));
    }
};

class TestStartUp : public QObject
{
    Q_OBJECT

private:
    ChapterDirFixture m_dir;
    FakeFailureDisplay m_failures;
    FakeUrlOpener m_opener;
    FakeClipboard m_clipboard;
    FakeScript m_browser;
    AutomationRegistry m_registry;

    FakeInstanceChannel m_channel;
    // Held here rather than inside the window, so tests can ask yielded() and handedOver() after
    // construction.
    std::unique_ptr<SingleInstance> m_instance;
    // Another program's hold on the chapter folder.
    std::unique_ptr<InstanceLock> m_rival;

    // Makes a new SingleInstance for the folder "novel" on each call and runs the whole start-up
    // inside the window's construction.
    std::unique_ptr<TForm1> createWindow()
    {
        m_instance = std::make_unique<SingleInstance>(m_channel, QStringLiteral("novel"));
        return std::make_unique<TForm1>(ApplicationWindowNames, m_failures, m_opener, m_clipboard,
                                        StartUp(m_registry, *m_instance));
    }

    // Creates the folder and locks it with a separate InstanceLock. If the lock is not Held,
    // qFatal aborts the run, because every later check would be meaningless.
    FolderIdentity holdFolderElsewhere()
    {
        QDir().mkdir(QStringLiteral("novel"));
        m_rival = std::make_unique<InstanceLock>();
        if (m_rival->tryLock(QStringLiteral("novel")) != InstanceLock::Outcome::Held)
            qFatal("the folder could not be held for the test");
        return m_rival->identity();
    }

private Q_SLOTS:
    // The factory reads m_browser through this, so each test's edits to m_browser or m_registry
    // apply to the window built afterwards.
    void init()
    {
        m_dir.enter(false);
        m_failures = FakeFailureDisplay();
        m_browser = FakeScript();
        m_browser.members = QStringList{QStringLiteral("Visible"), QStringLiteral("Navigate")};
        m_registry = AutomationRegistry();
        m_registry.registerClass(QStringLiteral("InternetExplorer.Application"), [this] {
            return std::make_unique<FakeAutomationObject>(m_browser);
        });
    }
    // The rival lock and the instance are released before leaving the directory, and the channel's
    // records are cleared for the next test.
    void cleanup()
    {
        m_rival.reset();
        m_instance.reset();
        m_channel = FakeInstanceChannel();
        m_dir.leave();
    }

    // Checks a full start: the site is opened with the bare host, which contains no slash; the
    // folder exists; 01.chr is empty; 02 does not exist; chapter 1 is current and auto-save is
    // armed; Memo2 shows NoticeOneLine.
    void completeStartUp()
    {
        const auto form = createWindow();
        QVERIFY(m_failures.shown.isEmpty());
        QCOMPARE(m_browser.events,
                 QStringList({QStringLiteral("lookup Visible"), QStringLiteral("invoke Visible"),
                              QStringLiteral("lookup Navigate"), QStringLiteral("invoke Navigate"),
                              QStringLiteral("destroyed")}));
        QCOMPARE(m_browser.calls.at(1).args.at(0).value.toString(), CommunitySiteHost);
        QVERIFY(!CommunitySiteHost.contains(QLatin1Char('/')));
        QVERIFY(QFileInfo(QStringLiteral("novel")).isDir());
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/01.chr")), QByteArray());
        QVERIFY(!ChapterFileExists(2));
        QCOMPARE(form->chapters().state().CurrentChapter, 1);
        QVERIFY(form->chapters().state().AutoSaveArmed);
        QCOMPARE(form->Memo2->toPlainText(), NoticeOneLine);
    }

    // The folder stays locked by this start, so a second lock sees HeldElsewhere. The identity
    // published is the same one that the second lock reports.
    void startClaimsTheFolderItMade()
    {
        const auto form = createWindow();
        QVERIFY(!m_instance->yielded());
        InstanceLock later;
        QCOMPARE(later.tryLock(QStringLiteral("novel")), InstanceLock::Outcome::HeldElsewhere);
        QCOMPARE(m_channel.published, QList<FolderIdentity>{later.identity()});
        QVERIFY(m_channel.activated.isEmpty());
    }

    // Three cases: the holder answers, the holder fails to answer, or the holder takes the folder
    // only during start-up.
    void folderEditedElsewhere_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("racedToTheFolder");
        QTest::newRow("holder comes forward") << QString() << false;
        QTest::newRow("holder cannot be reached") << "it does not answer" << false;
        QTest::newRow("holder made the folder first") << QString() << true;
    }
    // In every case start-up yields, activates the holder's identity and publishes nothing.
    // Handing over counts as done only when activation did not throw.
    void folderEditedElsewhere()
    {
        QFETCH(QString, failure);
        QFETCH(bool, racedToTheFolder);
        m_channel.failure = failure;
        FolderIdentity held;
        // Locking inside the factory means the folder becomes held after the site is reached but
        // before start-up claims it.
        if (racedToTheFolder) {
            // The other start makes and takes the folder while this one opens the site.
            m_registry.registerClass(QStringLiteral("InternetExplorer.Application"), [&] {
                held = holdFolderElsewhere();
                return std::make_unique<FakeAutomationObject>(m_browser);
            });
        } else {
            held = holdFolderElsewhere();
        }
        const auto form = createWindow();
        QVERIFY(m_instance->yielded());
        QCOMPARE(m_instance->handedOver(), failure.isEmpty());
        QCOMPARE(m_channel.activated, QList<FolderIdentity>{held});
        QVERIFY(m_channel.published.isEmpty());
        if (failure.isEmpty()) {
            QVERIFY(m_failures.shown.isEmpty());
        } else {
            // The failure message names the folder by its absolute path.
            QCOMPARE(m_failures.shown,
                     QStringList{instanceUnreachableMessage(
                         QDir::current().absoluteFilePath(QStringLiteral("novel")), failure)});
        }
        // Nothing opened or written: the site only when the folder was not there to claim.
        QCOMPARE(m_browser.events.isEmpty(), !racedToTheFolder);
        // The folder stays empty and no chapter is chosen: CurrentChapter 0 with auto-save off.
        QVERIFY(QDir(QStringLiteral("novel")).isEmpty());
        QCOMPARE(form->chapters().state().CurrentChapter, 0);
        QVERIFY(!form->chapters().state().AutoSaveArmed);
    }

    // A stored "a\nb" is shown in Memo1 as "a\r\nb", but the file keeps its LF. Showing a chapter
    // does not save it.
    void existingChapterIsShownNotRewritten()
    {
        QDir().mkdir(QStringLiteral("novel"));
        ChapterDirFixture::write(QStringLiteral("novel/01.chr"), QByteArray("a\nb"));
        const auto form = createWindow();
        QCOMPARE(form->Memo1->text(), QByteArray("a\r\nb"));
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/01.chr")), QByteArray("a\nb"));
    }

    // Each row gives a cause, the start of the one failure message expected, and whether "novel"
    // is a directory afterwards.
    void failingStepLeavesTheStateReached_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("folderAfter");
        QTest::newRow("no browser registered") << "no browser"
                                               << "Invalid class string" << false;
        QTest::newRow("browser refuses to navigate") << "navigate fails"
                                                     << "No route" << false;
        // A plain file already named "novel" stops the folder from being made, which gives the I/O
        // error message.
        QTest::newRow("plain file named novel") << "file novel"
                                                << "I/O error 17" << false;
        // Only here is the folder made, because 01.chr is a directory and cannot be created as a
        // file.
        QTest::newRow("chapter 1 cannot be created") << "folder 01.chr"
                                                     << "Cannot create file \"" << true;
    }
    void failingStepLeavesTheStateReached()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        QFETCH(bool, folderAfter);
        // Each cause breaks a different step: no browser class, Navigate throwing, a file in the
        // folder's place, or a directory where chapter 1 should go.
        if (cause == QLatin1String("no browser"))
            m_registry = AutomationRegistry();
        else if (cause == QLatin1String("navigate fails"))
            m_browser.callErrors.emplace(
                QStringLiteral("Navigate"),
                AutomationError(0x80004005, QStringLiteral("No route.\r\n")));
        else if (cause == QLatin1String("file novel"))
            ChapterDirFixture::write(QStringLiteral("novel"), QByteArray("x"));
        else
            QDir().mkpath(QStringLiteral("novel/01.chr"));

        // Whichever step fails, the window is still built. Exactly one failure is shown, no
        // chapter is chosen, and Memo2 shows the stored lines joined by newlines instead of the
        // one-line notice.
        const auto form = createWindow();
        QCOMPARE(m_failures.shown.size(), 1);
        QVERIFY2(m_failures.shown.at(0).startsWith(message), qPrintable(m_failures.shown.at(0)));
        QCOMPARE(QFileInfo(QStringLiteral("novel")).isDir(), folderAfter);
        QCOMPARE(form->Memo1->text(), QByteArray());
        QCOMPARE(form->chapters().state().CurrentChapter, 0);
        QVERIFY(!form->chapters().state().AutoSaveArmed);
        QCOMPARE(form->Memo2->toPlainText(), NoticeStoredLines.join(QLatin1Char('\n')));

        // Typing now writes nothing anywhere.
        QTest::keyClicks(form->Memo1, QStringLiteral("x"));
        QCOMPARE(m_failures.shown.size(), 1);
        // 01.chr must either not exist or still be the directory from the last row, so typing has
        // written no chapter file.
        QVERIFY(!QFileInfo::exists(QStringLiteral("novel/01.chr")) ||
                QFileInfo(QStringLiteral("novel/01.chr")).isDir());
    }

    // No browser is registered, so start-up fails at the site even though the folder already
    // exists.
    void chapterButtonStartsWorkAfterAFailedStart()
    {
        QDir().mkdir(QStringLiteral("novel"));
        m_registry = AutomationRegistry();
        const auto form = createWindow();
        QCOMPARE(m_failures.shown, QStringList{QStringLiteral("Invalid class string")});
        // After the failed start, the button still moves to chapter 2, and typing saves into
        // 02.chr.
        QTest::mouseClick(form->bsSkinXFormButton1, Qt::LeftButton);
        QCOMPARE(form->chapters().state().CurrentChapter, 2);
        QTest::keyClicks(form->Memo1, QStringLiteral("go"));
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/02.chr")), QByteArray("go"));
    }

    // Pins the notice texts: four stored lines, and a one-line form of 46 characters with no
    // newline.
    void noticeIsTheStoredLinesJoined()
    {
        QCOMPARE(NoticeStoredLines.size(), 4);
        QCOMPARE(NoticeOneLine.size(), 46);
        QVERIFY(!NoticeOneLine.contains(QLatin1Char('\n')));
    }

    // What Qt and the desktop know the program by, and its window icon: the program's own
    // picture at each size asked for, each drawn for its size rather than one scaled.
    void namesTheApplication()
    {
        // The names are the application's: the other tests see the test program's again.
        struct Names
        {
            // The members capture the current values when before is built. The destructor restores
            // them at scope exit, including when a failing QCOMPARE returns early.
            QString name = QCoreApplication::applicationName();
            QString version = QCoreApplication::applicationVersion();
            QString desktopFile = QGuiApplication::desktopFileName();
            QString display = QGuiApplication::applicationDisplayName();
            QIcon icon = QGuiApplication::windowIcon();
            ~Names()
            {
                QCoreApplication::setApplicationName(name);
                QCoreApplication::setApplicationVersion(version);
                QGuiApplication::setDesktopFileName(desktopFile);
                QGuiApplication::setApplicationDisplayName(display);
                QGuiApplication::setWindowIcon(icon);
            }
        } before;

        // Asks for icon sizes 16 and 48. The window icon must list exactly those two sizes, in
        // that order.
        nameApplication(QStringLiteral("9.8.7.6"), QStringLiteral("org.example.Test"), {16, 48});
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("qinghe-novel"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("9.8.7.6"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.Test"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), ApplicationTitle);
        const QIcon icon = QGuiApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
        for (const int size : {16, 48}) {
            const QImage drawn(QStringLiteral(":/qinghe/icons/%1.png").arg(size));
            QCOMPARE(drawn.size(), QSize(size, size));
            // Both images are converted to the same format, so the comparison is pixel by pixel
            // and does not depend on how each image is stored.
            QCOMPARE(icon.pixmap(QSize(size, size))
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
};

// Uses a full GUI application, because these tests build widgets, click buttons and type keys.
QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
