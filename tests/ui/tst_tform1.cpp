/*
 * Qt Test suite that drives the main form through MainWindowFixture: init enters the fixture
 * before each test and cleanup leaves it after, and each test opens a form, types or clicks with
 * QTest, then checks the chapter files through chapterFile(n), the form's chapter state and the
 * failure messages the fixture records. The tests cover the skinned frame's geometry, saving on
 * each keystroke, Alt-key handling, undo after a start and chapter switching. Failure paths are
 * built on disk by removing the novel folder, making a chapter file read-only or putting a
 * directory where a chapter file belongs.
 */
#include "app/applicationnames.h"
#include "chapters/chapterfiles.h"
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/messageboxfailuredisplay.h"
#include "ui/tbsbusinessskinform.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinpanel.h"
#include "ui/tbsskinscrollbar.h"
#include "ui/tbsskinxformbutton.h"
#include "ui/tform1.h"

#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

class TestTForm1 : public QObject
{
    Q_OBJECT

private:
    // Shared by every test slot; since init and cleanup wrap each slot, no test sees another's
    // form or files.
    MainWindowFixture m_fixture;

    // Key events carrying text, one per character, as an input method delivers Chinese.
    static void typeText(QWidget *widget, const QString &text)
    {
        // Events are sent straight to the widget with their text and Key_unknown, so each
        // character arrives alone and raises its own edit and save.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(widget, &press);
        }
    }

private Q_SLOTS:
    void init() { m_fixture.enter(false); }
    void cleanup() { m_fixture.leave(); }

    // A message carries file names, which may hold markup: the box shows it as it stands.
    void failureBoxShowsPlainText()
    {
        const QString message =
            QStringLiteral("Cannot open file \"/home/<b>x</b>/novel/01.chr\". Invalid argument");
        // A real box is built here, not the fixture's recorder, so its format can be inspected.
        const auto box = MessageBoxFailureDisplay(ApplicationTitle).createBox(message);
        QCOMPARE(box->windowTitle(), ApplicationTitle);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        // The box adds a full stop: the message ending in "Invalid argument" is shown ending in
        // "Invalid argument.".
        QCOMPARE(box->text(), message + QLatin1Char('.'));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // qt_msgbox_label is the object name QMessageBox gives its text label; checking the label
        // too catches a format set on the box but not applied to the text.
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // The skinned frame goes round the designed client area; the controls stay inside it.
    void framedWindowKeepsTheDesignedClientArea()
    {
        const auto form = m_fixture.open(false);
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form->bsSkinData1->object(QStringLiteral("caption")));
        const QRect client = form->contentsRect();
        // 862 by 449 is the designed client size; the frame margins are added outside it, so the
        // window grows rather than the controls shrinking.
        QCOMPARE(client.size(), QSize(862, 449));
        // The frame's sides are the skin's, not the plain frame's.
        QCOMPARE(client.top(), form->bsBusinessSkinForm1->look().metrics.borderTop +
                                   form->bsBusinessSkinForm1->look().metrics.captionHeight);
        const QMargins frame = form->contentsMargins();
        // The outer size is the client plus margins, for example 862 + left + right wide, while
        // the position 206,137 stays as designed.
        QCOMPARE(form->geometry(), QRect(206, 137, 862 + frame.left() + frame.right(),
                                         449 + frame.top() + frame.bottom()));
        // The three controls tile the client left to right: panel 0 to 121, memo 121 to 843 (121 +
        // 722), scroll bar 843 to 862 (843 + 19), all 449 high.
        QCOMPARE(form->bsSkinPanel1->geometry(), QRect(client.topLeft(), QSize(121, 449)));
        const QRect memo(client.topLeft() + QPoint(121, 0), QSize(722, 449));
        QCOMPARE(form->Memo1->geometry(), memo);
        QCOMPARE(form->bsSkinScrollBar1->geometry(),
                 QRect(client.topLeft() + QPoint(843, 0), QSize(19, 449)));
        // Rolled up, only the frame's top and bottom remain and the memo collapses to zero height;
        // unrolling must give back the exact memo rectangle.
        form->bsBusinessSkinForm1->rollUpWindow();
        QCOMPARE(form->height(), frame.top() + frame.bottom());
        QCOMPARE(form->Memo1->height(), 0);
        form->bsBusinessSkinForm1->unrollWindow();
        QCOMPARE(form->Memo1->geometry(), memo);
    }

    void typingSavesEveryKeystroke()
    {
        const auto form = m_fixture.open(false);
        QCOMPARE(m_fixture.chapterFile(1), QByteArray());
        form->Memo1->setFocus();
        QTest::keyClicks(form->Memo1, QStringLiteral("abc"));
        // No explicit save is made: the file already holds the three characters right after they
        // are typed.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abc"));
        QTest::keyClick(form->Memo1, Qt::Key_Return);
        // Return is stored as a carriage return and line feed pair.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abc\r\n"));
        typeText(form->Memo1, QStringLiteral("第一"));
        // The two Chinese characters become four bytes, two per character, appended after the
        // earlier text.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abc\r\n\xb5\xda\xd2\xbb"));
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    // Alt with a key asks the window, never the focused control: no text is typed or saved
    // and no button clicks, whichever control has the focus. Alt+F4 still closes.
    void altKeysNeitherTypeNorClick_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // Rows are named from the control and the key sequence text, such as "editor Alt+A", so a
        // failing row is easy to find.
        const auto row = [](const char *control, int key, const QString &text) {
            QTest::addRow("%s %s", control, qPrintable(QKeySequence(key | Qt::ALT).toString()))
                << QString::fromLatin1(control) << key << text;
        };
        // Each of the three controls gets the same six keys, eighteen rows in all.
        for (const char *control : {"editor", "Paste", "About"}) {
            row(control, Qt::Key_A, QStringLiteral("a"));
            row(control, Qt::Key_X, QStringLiteral("x"));
            row(control, Qt::Key_Space, QStringLiteral(" "));
            // Return and Enter both carry a carriage return as their text, the character a control
            // would insert.
            row(control, Qt::Key_Return, QStringLiteral("\r"));
            row(control, Qt::Key_Enter, QStringLiteral("\r"));
            row(control, Qt::Key_Exclam, QStringLiteral("!"));
        }
    }

    void altKeysNeitherTypeNorClick()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, text);
        const auto form = m_fixture.open();
        form->Memo1->setFocus();
        // A saved baseline of "one" makes any keystroke that wrongly reaches the editor show up in
        // both the text and the file.
        QTest::keyClicks(form->Memo1, QStringLiteral("one"));
        QWidget *target = form->Memo1;
        if (control == QLatin1String("Paste"))
            target = form->bsSkinButton5;
        else if (control == QLatin1String("About"))
            target = form->bsSkinButton6;
        target->setFocus();
        // Focus may only settle through the event loop, so QTRY_VERIFY waits for it.
        QTRY_VERIFY(target->hasFocus());

        // The events carry text, so a control that ignored the Alt modifier would insert or act on
        // it.
        QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier, text);
        QCoreApplication::sendEvent(target, &release);
        // Pending events are processed so any queued reaction to the key lands before the checks.
        QCoreApplication::processEvents();

        QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("one"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("one"));
        // bsSkinPanel2 becomes visible when the About button is used, so a hidden panel means no
        // click.
        QVERIFY(!form->bsSkinPanel2->isVisible());
        QVERIFY(m_fixture.failures.shown.isEmpty());
        // The same key without Alt does type or click: the control was the one reached.
        QTest::keyClick(target, Qt::Key_Space);
        // Each control proves it was reached: the editor saves the space, the Paste button saves a
        // line break after "one", and the About button shows bsSkinPanel2.
        if (target == form->Memo1)
            QCOMPARE(m_fixture.chapterFile(1), QByteArray("one "));
        else if (target == form->bsSkinButton5)
            QCOMPARE(m_fixture.chapterFile(1), QByteArray("one\r\n"));
        else
            QVERIFY(form->bsSkinPanel2->isVisible());
        // Sent to the form itself, Alt+F4 must still close the window.
        QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!form->isVisible());
    }

    // Space pressed on a button, then Alt before it is let go: the button comes up, unclicked.
    void altDuringSpaceLeavesTheButtonUnclicked()
    {
        const auto form = m_fixture.open();
        form->bsSkinButton6->setFocus();
        QTRY_VERIFY(form->bsSkinButton6->hasFocus());
        QTest::keyPress(form->bsSkinButton6, Qt::Key_Space);
        // Pressing Space alone only puts the button down; a click would come on release.
        QVERIFY(form->bsSkinButton6->isDown());
        // The release carrying Alt must lift the button without clicking it.
        QTest::keyRelease(form->bsSkinButton6, Qt::Key_Space, Qt::AltModifier);
        QVERIFY(!form->bsSkinButton6->isDown());
        // A later plain release finds the button already up, so it must not click either; the
        // hidden panel below confirms that.
        QTest::keyRelease(form->bsSkinButton6, Qt::Key_Space);
        QVERIFY(!form->bsSkinPanel2->isVisible());
    }

    // Nothing to undo after a start, whatever chapter 1 held: no folder, an empty file, text.
    void nothingToUndoAtTheStart_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QByteArray>("chapter");
        QTest::newRow("no chapter folder") << false << QByteArray();
        QTest::newRow("empty chapter") << true << QByteArray();
        QTest::newRow("chapter with text") << true << QByteArray("abc\r\n\xb5\xda");
    }

    void nothingToUndoAtTheStart()
    {
        QFETCH(bool, folder);
        QFETCH(QByteArray, chapter);
        // Without the folder nothing is written, covering a start with no chapter folder at all.
        if (folder) {
            QDir().mkdir(QStringLiteral("novel"));
            ChapterDirFixture::write(QStringLiteral("novel/01.chr"), chapter);
        }
        const auto form = m_fixture.open(false);
        // Loading the chapter into the editor must not count as an undoable edit.
        QVERIFY(!form->Memo1->document()->isUndoAvailable());
        QVERIFY(!form->Memo1->document()->isRedoAvailable());
        const auto menu = form->Memo1->createContextMenu();
        // The context menu's first action is checked as the undo entry and must be disabled.
        QVERIFY(!menu->actions().at(0)->isEnabled());
        // Typing makes an edit to undo, and undoing it leaves nothing more.
        QTest::keyClicks(form->Memo1, QStringLiteral("z"));
        QVERIFY(form->Memo1->document()->isUndoAvailable());
        // The undone text is saved as well, so the file returns exactly to what chapter 1 held.
        form->Memo1->undo();
        QVERIFY(!form->Memo1->document()->isUndoAvailable());
        QCOMPARE(m_fixture.chapterFile(1), chapter);
    }

    void chapterButtonsSwitch()
    {
        const auto form = m_fixture.open(false);
        QTest::keyClicks(form->Memo1, QStringLiteral("one"));
        // Traced below: XFormButton1 moves from chapter 1 to 2, XFormButton2 to 3, Button2 to 4
        // and Button1 back to 1.
        QTest::mouseClick(form->bsSkinXFormButton1, Qt::LeftButton);
        QCOMPARE(form->chapters().state().CurrentChapter, 2);
        // A chapter not written before opens with an empty editor.
        QCOMPARE(form->Memo1->text(), QByteArray());
        QCOMPARE(m_fixture.chapterFile(2), QByteArray());
        QTest::keyClicks(form->Memo1, QStringLiteral("two"));
        QTest::mouseClick(form->bsSkinXFormButton2, Qt::LeftButton);
        QCOMPARE(form->chapters().state().CurrentChapter, 3);
        QTest::mouseClick(form->bsSkinButton2, Qt::LeftButton);
        QCOMPARE(form->chapters().state().CurrentChapter, 4);
        QTest::mouseClick(form->bsSkinButton1, Qt::LeftButton);
        QCOMPARE(form->chapters().state().CurrentChapter, 1);
        // Coming back reloads chapter 1 from its file, and each chapter kept its own text.
        QCOMPARE(form->Memo1->text(), QByteArray("one"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("one"));
        QCOMPARE(m_fixture.chapterFile(2), QByteArray("two"));
        QCOMPARE(m_fixture.chapterFile(3), QByteArray());
        QCOMPARE(m_fixture.chapterFile(4), QByteArray());
    }

    // The load inside a switch raises the change event; it must never reach the chapter left.
    void switchLoadNeverWritesThePreviousChapter()
    {
        QDir().mkdir(QStringLiteral("novel"));
        // Chapter 2 is given text in advance so that loading it changes the editor.
        ChapterDirFixture::write(chapterFilePath(2), QByteArray("second"));
        const auto form = m_fixture.open(false);
        QTest::keyClicks(form->Memo1, QStringLiteral("first"));
        QTest::mouseClick(form->bsSkinXFormButton1, Qt::LeftButton);
        QCOMPARE(form->Memo1->text(), QByteArray("second"));
        // Had the load's change event saved to the chapter being left, chapter 1 would read
        // "second".
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("first"));
        QCOMPARE(m_fixture.chapterFile(2), QByteArray("second"));
    }

    void failedSaveIsShownAndTheTextStays()
    {
        const auto form = m_fixture.open(false);
        // Removing the folder after opening makes each following save fail.
        QDir(QStringLiteral("novel")).removeRecursively();
        QTest::keyClicks(form->Memo1, QStringLiteral("ab"));
        // Two keystrokes give two failed saves and two messages, and the editor keeps the typed
        // text.
        QCOMPARE(m_fixture.failures.shown.size(), 2);
        QVERIFY(m_fixture.failures.shown.at(0).startsWith(QLatin1String("Cannot create file \"")));
        QCOMPARE(form->Memo1->text(), QByteArray("ab"));
        QDir().mkdir(QStringLiteral("novel"));
        QTest::keyClicks(form->Memo1, QStringLiteral("c"));
        // Once the folder exists again the next save writes the whole text, including the "ab"
        // that failed earlier.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abc"));
    }

    // The failure box of a save opens inside the editor's change event; an input method
    // commits its pending text when the box takes the focus. That text is an edit made while
    // the first is still being announced, and it must reach the file like any other.
    void inputMethodCommitWhileTheFailureBoxIsOpen()
    {
        const auto form = m_fixture.open(false);
        QTest::keyClicks(form->Memo1, QStringLiteral("ab"));
        // A read-only file makes the save of the next keystroke fail and open the failure box.
        QVERIFY(::chmod("novel/01.chr", 0444) == 0);
        int commits = 0;
        // whileShown runs while a box is open; the counter limits the simulated commit to the
        // first box, and permissions are restored first so the commit's own save can succeed.
        m_fixture.failures.whileShown = [&] {
            if (commits++ > 0)
                return;
            QVERIFY(::chmod("novel/01.chr", 0644) == 0);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("第"));
            QCoreApplication::sendEvent(form->Memo1, &commit);
        };
        QTest::keyClicks(form->Memo1, QStringLiteral("c"));
        // Only one failure is recorded, so the save made for the nested commit succeeded.
        QCOMPARE(m_fixture.failures.shown.size(), 1);
        QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("abc第"));
        // The editor's byte text and the file both hold the committed character as its two bytes
        // after "abc".
        QCOMPARE(form->Memo1->text(), QByteArray("abc\xb5\xda"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abc\xb5\xda"));
        // And every later save keeps the committed text.
        QTest::keyClicks(form->Memo1, QStringLiteral("d"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abc\xb5\xda"
                                                      "d"));
    }

    // A history that cannot be written is told once, after a start-up that went on whole;
    // every change is still saved, the Select All and key too.
    void unwritableHistoryToldOnceAfterTheStart()
    {
        // The environment is saved so it can be restored right after start-up.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        QDir().mkpath(QStringLiteral("data"));
        // A plain file where the history folder would go makes creating the history file fail with
        // ENOTDIR.
        ChapterDirFixture::write(QStringLiteral("data/qinghe-novel"), QByteArray());
        qputenv("XDG_DATA_HOME", QFile::encodeName(QDir::currentPath() + QStringLiteral("/data")));
        const auto form = m_fixture.open(false);
        // Restored at once, so only start-up sees the unwritable location.
        qputenv("XDG_DATA_HOME", dataHome);
        QCOMPARE(m_fixture.failures.shown.size(), 1);
        QCOMPARE(m_fixture.failures.shown.at(0),
                 QStringLiteral("Cannot create file \"%1/data/qinghe-novel/history\". %2")
                     .arg(QDir::currentPath(), QString::fromLocal8Bit(::strerror(ENOTDIR))));
        // Start-up went on whole: autosave is armed and Memo2 has content despite the failure.
        QVERIFY(form->chapters().state().AutoSaveArmed);
        QVERIFY(!form->Memo2->toPlainText().isEmpty());
        form->Memo1->setFocus();
        // Four hundred characters, then Ctrl+A selects all and "x" replaces it, so the file holds
        // only "x".
        QTest::keyClicks(form->Memo1, QString(400, QLatin1Char('a')));
        QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->Memo1, QStringLiteral("x"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("x"));
        // Switching chapter must not report the history failure again.
        QTest::mouseClick(form->bsSkinXFormButton1, Qt::LeftButton);
        QCOMPARE(m_fixture.failures.shown.size(), 1);
    }

    void failedSwitchIsShownOnce()
    {
        const auto form = m_fixture.open(false);
        // A directory named like chapter 3's file makes switching to chapter 3 fail with "Is a
        // directory".
        QDir().mkdir(QStringLiteral("novel/03.chr"));
        QTest::mouseClick(form->bsSkinXFormButton2, Qt::LeftButton);
        QCOMPARE(m_fixture.failures.shown.size(), 1);
        QVERIFY(m_fixture.failures.shown.at(0).endsWith(
            QLatin1String("/novel/03.chr\". Is a directory")));
        // After the failure chapter 1 stays current and autosave is disarmed.
        QCOMPARE(form->chapters().state().CurrentChapter, 1);
        QVERIFY(!form->chapters().state().AutoSaveArmed);
    }

    // With no chapter open, nothing typed or pasted would be saved anywhere: the editor takes
    // none of it until a chapter opens again.
    void noChapterOpenTakesNoTyping()
    {
        const auto form = m_fixture.open(false);
        form->Memo1->setFocus();
        QTest::keyClicks(form->Memo1, QStringLiteral("kept"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("kept"));
        QDir().mkdir(QStringLiteral("novel/03.chr"));
        QTest::mouseClick(form->bsSkinXFormButton2, Qt::LeftButton);
        QCOMPARE(m_fixture.failures.shown.size(), 1);
        // With no chapter open the editor is read-only, so the typing below is dropped.
        QVERIFY(form->Memo1->isReadOnly());
        QTest::keyClicks(form->Memo1, QStringLiteral("lost"));
        m_fixture.clipboard.content = FakeClipboard::Content::Text;
        m_fixture.clipboard.stored = "pasted";
        // The Paste button reports the missing chapter rather than inserting the clipboard text.
        QTest::mouseClick(form->bsSkinButton5, Qt::LeftButton);
        QCOMPARE(m_fixture.failures.shown.size(), 2);
        QCOMPARE(m_fixture.failures.shown.at(1), QStringLiteral("No chapter is open"));
        QVERIFY(!form->Memo1->toPlainText().contains(QLatin1String("lost")));
        QVERIFY(!form->Memo1->toPlainText().contains(QLatin1String("pasted")));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("kept"));
        // A chapter that opens takes typing again.
        QTest::mouseClick(form->bsSkinButton1, Qt::LeftButton);
        QVERIFY(!form->Memo1->isReadOnly());
        // Ctrl+End puts the cursor after "kept", so the "!" is appended.
        QTest::keyClick(form->Memo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(form->Memo1, QStringLiteral("!"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("kept!"));
    }
};

// QTEST_MAIN supplies main, which creates the application and runs every test slot; the moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
