/*
 * Checks, through the real window, that each sync-conflict copy of a chapter gets exactly one
 * information box and one history version. Copies left before the window opens and copies that
 * appear while it runs are both covered, and a second run over the same data folder must not
 * report them again. A repeating timer plays the writer: it answers each modal box with OK and
 * records its text in m_boxes, so a test can compare the notices in the order they came. One test
 * checks the box MessageBoxConflictNotice builds directly: its title, icon, single OK button and
 * plain-text format.
 */
#include "app/applicationnames.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterhistory.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/messageboxconflictnotice.h"
#include "ui/tbsskinmemo.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

// 春眠不觉晓 in code page 936 with a CR LF break, and a second line.
const QByteArray CopyBytes("\xb4\xba\xc3\xdf\xb2\xbb\xbe\xf5\xcf\xfe\r\nsecond", 18);

// Joins the name onto the chapter folder with '/' as given, so names with spaces and brackets stay
// unchanged.
QString inFolder(const QString &name)
{
    return chapterFolderPath() + QLatin1Char('/') + name;
}

} // namespace

// The writer hears of each conflict copy a sync tool leaves in the chapter folder once, through
// the real window, its folder watch and its box.
class TestConflictNotice : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_fixture;
    QTimer m_answerer;
    QStringList m_boxes; // the text of every box answered

    // Writes a copy as a sync tool does: whole under a temporary name, then renamed.
    static void leaveCopy(const QString &name, const QByteArray &bytes)
    {
        // Writing under a temporary name and then renaming makes the copy appear whole in one
        // step. Only one notice per copy is expected, so the temporary name must not be taken for
        // a conflict copy.
        const QString temporary = inFolder(QStringLiteral(".syncthing.") + name + ".tmp");
        ChapterDirFixture::write(temporary, bytes);
        QVERIFY(QFile::rename(temporary, inFolder(name)));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.enter(true);
        // Gives every test an existing chapter one beside which copies can appear.
        ChapterDirFixture::write(QStringLiteral("novel/01.chr"), QByteArray("chapter one"));
        // Emptied per test so that counts and orders start from zero.
        m_boxes.clear();
        // Reads and closes every box of the program's as the writer would, with its OK button.
        m_answerer.setInterval(10);
        connect(&m_answerer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QCOMPARE(box->icon(), QMessageBox::Information);
            QCOMPARE(box->windowTitle(), ApplicationTitle);
            // The text is recorded before the click, so m_boxes keeps the order in which the boxes
            // were shown.
            m_boxes << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        m_answerer.start();
    }
    void cleanup()
    {
        m_answerer.stop();
        // Without the disconnect, the next init would connect a second handler, and each box would
        // be recorded twice.
        m_answerer.disconnect();
        m_fixture.leave();
    }

    void boxSaysWhereTheCopyIsAndThatItIsKept()
    {
        const QString path =
            QStringLiteral("/home/<b>作者</b>/novel/01 (conflicted copy 2026-12-13 "
                           "101500).chr");
        // The path carries markup so the following checks can show that it reaches the writer
        // literally rather than as bold text.
        const auto box = MessageBoxConflictNotice(ApplicationTitle, nullptr).createBox(1, path);
        QCOMPARE(box->windowTitle(), ApplicationTitle);
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        QCOMPARE(
            box->text(),
            QStringLiteral("同步工具在章节文件夹中留下了第一章的另一个版本：“/home/<b>作者</b>/"
                           "novel/01 (conflicted copy 2026-12-13 101500).chr”。\n\n"
                           "它已完整地存入第一章的历史版本（右键单击正文，选择“历史版本…”"
                           "即可查看、搜索和恢复）。程序不会改动或删除这个文件。"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // The inner label, found by Qt's object name for it, is checked too, because the format of
        // the box alone does not prove how the label renders.
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The first 35 characters cover the sentence up to the closing quote, checking that
        // chapter 4 is named and that the path goes in unchanged.
        QCOMPARE(MessageBoxConflictNotice::noticeText(4, QStringLiteral("/n/04.chr")).left(35),
                 QStringLiteral("同步工具在章节文件夹中留下了第四章的另一个版本：“/n/04.chr”"));
    }

    void copiesAtStartAndWhileRunningAreToldOnceEach()
    {
        const QString atStart =
            QStringLiteral("02 (SFConflict zhang@example.com 2026-12-13-10-15-00).chr");
        const QString whileRunning = QStringLiteral("01.sync-conflict-20261213-101500-ABCDEFG.chr");
        leaveCopy(atStart, CopyBytes);
        // These names resemble copies but are not conflict-copy names, so no box may come for
        // them.
        ChapterDirFixture::write(inFolder(QStringLiteral("01 (copy).chr")), QByteArray("alike"));
        ChapterDirFixture::write(inFolder(QStringLiteral("01.chr.bak")), QByteArray("alike"));

        {
            const auto form = m_fixture.open(false);
            QCOMPARE(m_boxes,
                     QStringList{MessageBoxConflictNotice::noticeText(2, inFolder(atStart))});
            // The copy is stored whole as a single version with the sync-conflict reason; it is
            // read with a limit of 1 << 20 = 1048576 bytes.
            const QList<HistoryVersion> kept = form->history().versions(2);
            QCOMPARE(kept.size(), 1);
            QCOMPARE(historyReasonText(kept.first().reason), QStringLiteral("同步冲突副本"));
            QCOMPARE(ChapterHistory::read(kept.first(), 1 << 20), CopyBytes);

            leaveCopy(whileRunning, QByteArray("from the other device"));
            // Spins the event loop until the folder watch has reported and the timer has answered
            // the second box.
            QTRY_COMPARE(m_boxes.size(), 2);
            QCOMPARE(m_boxes.last(),
                     MessageBoxConflictNotice::noticeText(1, inFolder(whileRunning)));
            QCOMPARE(ChapterHistory::read(form->history().versions(1).first(), 1 << 20),
                     QByteArray("from the other device"));

            // The chapter's own saves and further events tell nothing again.
            form->Memo1->setFocus();
            // Typing saves the chapter, and changing the copy's permissions raises another event
            // for the same file; neither may bring a new box.
            QTest::keyClicks(form->Memo1, QStringLiteral("ab"));
            QFile(inFolder(whileRunning))
                .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QTest::qWait(200);
            QCOMPARE(m_boxes.size(), 2);
            QVERIFY(m_fixture.failures.shown.isEmpty());
        }
        // The first window has been destroyed at the end of the scope; this snapshot is taken of
        // the folder it left.
        const QStringList before = ChapterDirFixture::entriesState(chapterFolderPath(), true);

        // The next run over the same data folder has told them already.
        const auto again = m_fixture.open(false);
        QTest::qWait(200);
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(again->history().versions(2).size(), 1);
        QVERIFY(m_fixture.failures.shown.isEmpty());
        // The folder is unchanged, so the second run neither moved nor removed any copy.
        QCOMPARE(ChapterDirFixture::entriesState(chapterFolderPath(), true), before);
    }
};

QTEST_MAIN(TestConflictNotice)
#include "tst_conflictnotice.moc"
