#include "app/startup.h"
#include "automation/automationregistry.h"
#include "chapters/chapterfiles.h"
#include "platform/communitysite.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/fakeautomationobject.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakes.h"
#include "ui/noticetexts.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinxformbutton.h"
#include "ui/tform1.h"

#include <QDir>
#include <QTest>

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

    std::unique_ptr<TForm1> createWindow()
    {
        return std::make_unique<TForm1>(m_failures, m_opener, m_clipboard, StartUp(m_registry));
    }

private Q_SLOTS:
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
    void cleanup() { m_dir.leave(); }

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

    void existingChapterIsShownNotRewritten()
    {
        QDir().mkdir(QStringLiteral("novel"));
        ChapterDirFixture::write(QStringLiteral("novel/01.chr"), QByteArray("a\nb"));
        const auto form = createWindow();
        QCOMPARE(form->Memo1->text(), QByteArray("a\r\nb"));
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/01.chr")), QByteArray("a\nb"));
    }

    void failingStepLeavesTheStateReached_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("folderAfter");
        QTest::newRow("no browser registered") << "no browser"
                                               << "Invalid class string" << false;
        QTest::newRow("browser refuses to navigate") << "navigate fails"
                                                     << "No route" << false;
        QTest::newRow("plain file named novel") << "file novel"
                                                << "I/O error 17" << false;
        QTest::newRow("chapter 1 cannot be created") << "folder 01.chr"
                                                     << "Cannot create file \"" << true;
    }
    void failingStepLeavesTheStateReached()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        QFETCH(bool, folderAfter);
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
        QVERIFY(!QFileInfo::exists(QStringLiteral("novel/01.chr")) ||
                QFileInfo(QStringLiteral("novel/01.chr")).isDir());
    }

    void chapterButtonStartsWorkAfterAFailedStart()
    {
        QDir().mkdir(QStringLiteral("novel"));
        m_registry = AutomationRegistry();
        const auto form = createWindow();
        QCOMPARE(m_failures.shown, QStringList{QStringLiteral("Invalid class string")});
        QTest::mouseClick(form->bsSkinXFormButton1, Qt::LeftButton);
        QCOMPARE(form->chapters().state().CurrentChapter, 2);
        QTest::keyClicks(form->Memo1, QStringLiteral("go"));
        QCOMPARE(ChapterDirFixture::read(QStringLiteral("novel/02.chr")), QByteArray("go"));
    }

    void noticeIsTheStoredLinesJoined()
    {
        QCOMPARE(NoticeStoredLines.size(), 4);
        QCOMPARE(NoticeOneLine.size(), 46);
        QVERIFY(!NoticeOneLine.contains(QLatin1Char('\n')));
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
