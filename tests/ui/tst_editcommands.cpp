/*
 * Drives the window's edit buttons and checks text, file, clipboard and focus after each.
 * bsSkinButton5 puts clipboard text on a new line at the end and saves the chapter; bsSkinButton4
 * copies the selection; bsSkinButton3 selects all and copies through the editor. Most tests use
 * the fixture's fake clipboard, whose kind, bytes, open count and held flag set up the case and
 * record how often it was opened, while a FileWriteSpy on the chapter folder lists the files
 * written. Tests about what other programs receive build their own TForm1 over SystemClipboard and
 * read Qt's application clipboard. init creates the spy after entering the fixture, and cleanup
 * drops it before leaving.
 */
#include "app/applicationnames.h"
#include "chapters/chapterfiles.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/filewritespy.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/systemclipboard.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinmemo.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

// Lets QTest data columns and QFETCH carry the clipboard's content kind.
Q_DECLARE_METATYPE(FakeClipboard::Content)

class TestEditCommands : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_fixture;
    // Held by pointer so each test gets a fresh spy, created after the fixture enters and
    // destroyed before it leaves.
    std::unique_ptr<FileWriteSpy> m_writes;

    // The real window on chapter 1, which holds the given bytes when the program starts.
    std::unique_ptr<TForm1> openWindow(const QByteArray &chapter1)
    {
        // Written before opening so the program reads it at start. The spy sees this write, so
        // takeWrites discards it and tests count only the writes their commands cause.
        ChapterDirFixture::write(chapterFilePath(1), chapter1);
        auto form = m_fixture.open();
        m_writes->takeWrites(); // the file written above
        return form;
    }
    // The bytes on disk rather than the editor's: the failed-save test shows the two can differ.
    static QByteArray chapterFile() { return MainWindowFixture::chapterFile(1); }
    // The anchor sits at start and the caret at start + length, so selectionStart and selectionEnd
    // come out as those two values; a length of 0 leaves a bare caret.
    static void select(TbsSkinMemo *memo, int start, int length)
    {
        QTextCursor cursor(memo->document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
    // characterCount includes the final paragraph separator, so subtracting one gives the position
    // after the last character: 3 for "abc".
    static int endPosition(TbsSkinMemo *memo) { return memo->document()->characterCount() - 1; }
    static void setClipboard(FakeClipboard &clipboard, FakeClipboard::Content content,
                             const QByteArray &bytes)
    {
        clipboard.content = content;
        clipboard.stored = bytes;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.enter(true);
        m_writes = std::make_unique<FileWriteSpy>(ChapterFolder);
    }
    void cleanup()
    {
        m_writes.reset();
        m_fixture.leave();
    }

    // The rows show the rule: if the text is empty or ends in CR LF, the clipboard text goes in
    // followed by CR LF; otherwise CR LF goes in followed by the clipboard text. For example,
    // "abc" with "x" gives "abc\r\nx", while "abc\r\n" with "x" gives "abc\r\nx\r\n". A clipboard
    // with no text counts as empty text, and clipboard text stops at its first NUL.
    void pasteAppendsANewLine_data()
    {
        using C = FakeClipboard::Content;
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<C>("content");
        QTest::addColumn<QByteArray>("clipboard");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray abc("abc");
        const QByteArray abcBreak("abc\r\n", 5);
        const QByteArray none;
        QTest::newRow("abc, x") << abc << C::Text << QByteArray("x") << QByteArray("abc\r\nx");
        QTest::newRow("abc, x CRLF")
            << abc << C::Text << QByteArray("x\r\n") << QByteArray("abc\r\nx\r\n");
        QTest::newRow("abc, p CRLF q")
            << abc << C::Text << QByteArray("p\r\nq") << QByteArray("abc\r\np\r\nq");
        QTest::newRow("abc, empty text") << abc << C::Text << none << QByteArray("abc\r\n");
        QTest::newRow("abc, picture only")
            << abc << C::Picture << QByteArray("x") << QByteArray("abc\r\n");

        QTest::newRow("abc CRLF, x")
            << abcBreak << C::Text << QByteArray("x") << QByteArray("abc\r\nx\r\n");
        QTest::newRow("abc CRLF, x CRLF")
            << abcBreak << C::Text << QByteArray("x\r\n") << QByteArray("abc\r\nx\r\n\r\n");
        QTest::newRow("abc CRLF, p CRLF q")
            << abcBreak << C::Text << QByteArray("p\r\nq") << QByteArray("abc\r\np\r\nq\r\n");
        QTest::newRow("abc CRLF, empty text")
            << abcBreak << C::Text << none << QByteArray("abc\r\n\r\n");
        QTest::newRow("abc CRLF, picture only")
            << abcBreak << C::Picture << QByteArray("x") << QByteArray("abc\r\n\r\n");

        QTest::newRow("empty, x") << none << C::Text << QByteArray("x") << QByteArray("x\r\n");
        QTest::newRow("empty, x CRLF")
            << none << C::Text << QByteArray("x\r\n") << QByteArray("x\r\n\r\n");
        QTest::newRow("empty, p CRLF q")
            << none << C::Text << QByteArray("p\r\nq") << QByteArray("p\r\nq\r\n");
        QTest::newRow("empty, empty text") << none << C::Text << none << QByteArray("\r\n");
        QTest::newRow("empty, picture only")
            << none << C::Picture << QByteArray("x") << QByteArray("\r\n");
        QTest::newRow("empty, nothing at all") << none << C::Nothing << none << QByteArray("\r\n");

        // The pasted bytes go in exactly as read: no line-break conversion, no code page loss.
        QTest::newRow("chinese") << QByteArray("\xb5\xda") << C::Text << QByteArray("\xd2\xbb")
                                 << QByteArray("\xb5\xda\r\n\xd2\xbb");
        QTest::newRow("lone LF and CR inside")
            << abc << C::Text << QByteArray("p\nq\r") << QByteArray("abc\r\np\nq\r");
        QTest::newRow("broken double-byte character")
            << abc << C::Text << QByteArray("\x81") << QByteArray("abc\r\n\x81");
        QTest::newRow("text ending in a lead byte")
            << QByteArray("ab\xb5") << C::Text << QByteArray("\xda")
            << QByteArray("ab\xb5\r\n\xda");
        QTest::newRow("clipboard text with a NUL")
            << abc << C::Text << QByteArray("p\0q", 3) << QByteArray("abc\r\np");
    }
    void pasteAppendsANewLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(FakeClipboard::Content, content);
        QFETCH(QByteArray, clipboard);
        QFETCH(QByteArray, expected);
        const auto form = openWindow(text);
        setClipboard(m_fixture.clipboard, content, clipboard);
        // The editor has the focus before its text changes: a screen reader hears where the
        // focus went before the text that came.
        QList<bool> focusedAtChange;
        // Records, at each change to the document, whether the editor held the focus; a single
        // true entry also proves the paste was one change.
        connect(form->Memo1->document(), &QTextDocument::contentsChange, form.get(),
                [&] { focusedAtChange << (QApplication::focusWidget() == form->Memo1); });

        QTest::mouseClick(form->bsSkinButton5, Qt::LeftButton);

        QCOMPARE(focusedAtChange, QList<bool>{true});
        QCOMPARE(form->Memo1->text(), expected);
        QCOMPARE(chapterFile(), expected);
        // Exactly one save of chapter one per paste, and the clipboard is opened once.
        QCOMPARE(m_writes->takeWrites(), QStringList{QStringLiteral("01.chr")});
        QCOMPARE(m_fixture.clipboard.opens, 1);
        QVERIFY(!form->Memo1->textCursor().hasSelection());
        QCOMPARE(form->Memo1->textCursor().position(), endPosition(form->Memo1));
        QCOMPARE(QApplication::focusWidget(), form->Memo1);
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    // A paste that would take the chapter past the editor's capacity is refused whole: nothing
    // is inserted and nothing written, so no chapter is saved that could not be opened again.
    void pastePastTheCapacityIsRefused_data()
    {
        QTest::addColumn<QByteArray>("clipboard");
        QTest::addColumn<QByteArray>("expected");
        // "abc\r\n0123456" is 3 + 2 + 7 = 12 bytes and fits; one more byte is refused.
        QTest::newRow("fits exactly") << QByteArray("0123456") << QByteArray("abc\r\n0123456");
        QTest::newRow("one byte too many") << QByteArray("01234567") << QByteArray();
        // This result would also be 12 bytes, the same as the row that fits, but four lines, so
        // its refusal comes from the line count, not the size.
        QTest::newRow("too many lines") << QByteArray("1\r\n2\r\n3") << QByteArray();
    }
    void pastePastTheCapacityIsRefused()
    {
        QFETCH(QByteArray, clipboard);
        QFETCH(QByteArray, expected);
        const auto form = openWindow(QByteArray("abc"));
        form->Memo1->setCapacity(TextCapacity{12, 3, 10});
        setClipboard(m_fixture.clipboard, FakeClipboard::Content::Text, clipboard);

        QTest::mouseClick(form->bsSkinButton5, Qt::LeftButton);

        // An empty expected value marks a refused paste, after which the text and file must still
        // be "abc" with no write and one failure message.
        const QByteArray after = expected.isEmpty() ? QByteArray("abc") : expected;
        QCOMPARE(form->Memo1->text(), after);
        QCOMPARE(chapterFile(), after);
        QCOMPARE(m_writes->takeWrites().size(), expected.isEmpty() ? 0 : 1);
        QCOMPARE(m_fixture.failures.shown,
                 expected.isEmpty() ? QStringList{QStringLiteral("Text exceeds memo capacity")}
                                    : QStringList());
    }

    // Wherever the caret is and whatever is selected, the text goes to the end.
    void pasteIgnoresTheSelection()
    {
        const auto form = openWindow(QByteArray("abc"));
        setClipboard(m_fixture.clipboard, FakeClipboard::Content::Text, QByteArray("x"));
        // Selects the 'b'; after the paste the selection is gone and the caret sits at the end.
        select(form->Memo1, 1, 1);
        QTest::mouseClick(form->bsSkinButton5, Qt::LeftButton);
        QCOMPARE(form->Memo1->text(), QByteArray("abc\r\nx"));
        QCOMPARE(chapterFile(), QByteArray("abc\r\nx"));
        QVERIFY(!form->Memo1->textCursor().hasSelection());
        QCOMPARE(form->Memo1->textCursor().position(), endPosition(form->Memo1));
    }

    // The editor's undo cannot take the insertion back, and what is typed afterwards undoes
    // as usual.
    void pasteIsNotUndoable()
    {
        const auto form = openWindow(QByteArray());
        form->Memo1->setFocus();
        QTest::keyClicks(form->Memo1, QStringLiteral("ab"));
        QVERIFY(form->Memo1->document()->isUndoAvailable());
        setClipboard(m_fixture.clipboard, FakeClipboard::Content::Text, QByteArray("x"));

        QTest::mouseClick(form->bsSkinButton5, Qt::LeftButton);
        QCOMPARE(form->Memo1->text(), QByteArray("ab\r\nx"));
        // The paste clears the undo history, so the typed "ab" can no longer be undone either.
        QVERIFY(!form->Memo1->document()->isUndoAvailable());
        QTest::keyClick(form->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->Memo1->text(), QByteArray("ab\r\nx"));
        m_writes->takeWrites();

        // Typing saves at once, as the file read on the next line shows.
        QTest::keyClicks(form->Memo1, QStringLiteral("y"));
        QCOMPARE(chapterFile(), QByteArray("ab\r\nxy"));
        QTest::keyClick(form->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->Memo1->text(), QByteArray("ab\r\nx"));
        QCOMPARE(chapterFile(), QByteArray("ab\r\nx"));
        // The history begins at the paste, so a second undo finds nothing.
        QTest::keyClick(form->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->Memo1->text(), QByteArray("ab\r\nx"));
    }

    // The save's failure ends the save alone: the text stays and the paste still gives the
    // editor the focus.
    void failedSaveInsidePasteIsShownAndThePasteGoesOn()
    {
        const auto form = openWindow(QByteArray("abc"));
        // A read-only chapter file makes the save inside the paste fail.
        QFile::setPermissions(chapterFilePath(1), QFile::ReadOwner | QFile::ReadGroup);
        setClipboard(m_fixture.clipboard, FakeClipboard::Content::Text, QByteArray("x"));

        QTest::mouseClick(form->bsSkinButton5, Qt::LeftButton);

        QCOMPARE(m_fixture.failures.shown.size(), 1);
        QVERIFY(m_fixture.failures.shown.at(0).startsWith(QLatin1String("Cannot create file \"")));
        QCOMPARE(form->Memo1->text(), QByteArray("abc\r\nx"));
        // The editor keeps the pasted text while the file keeps its old bytes.
        QCOMPARE(chapterFile(), QByteArray("abc"));
        QCOMPARE(QApplication::focusWidget(), form->Memo1);
        QVERIFY(!form->Memo1->textCursor().hasSelection());
    }

    void copyPutsTheSelection_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("across a line break")
            << QByteArray("abc\r\ndef") << 1 << 5 << QByteArray("bc\r\nde");
        QTest::newRow("one word") << QByteArray("abc def") << 4 << 3 << QByteArray("def");
        QTest::newRow("nothing selected") << QByteArray("abc") << 1 << 0 << QByteArray();
        // Two double-byte characters and the break are 3 positions and give back all 6 bytes.
        QTest::newRow("chinese") << QByteArray("\xb5\xda\xd2\xbb\r\n") << 0 << 3
                                 << QByteArray("\xb5\xda\xd2\xbb\r\n");
        // Each byte that forms no character takes one position and is copied back as the same
        // byte.
        QTest::newRow("bytes forming no character")
            << QByteArray("a\x81\xff") << 0 << 3 << QByteArray("a\x81\xff");
    }
    void copyPutsTheSelection()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QByteArray, expected);
        const auto form = openWindow(text);
        // Starting from a picture lets the test see a copy replace both the kind and the bytes;
        // with nothing selected, empty text replaces it.
        setClipboard(m_fixture.clipboard, FakeClipboard::Content::Picture, QByteArray("old"));
        select(form->Memo1, start, length);

        QTest::mouseClick(form->bsSkinButton4, Qt::LeftButton);

        QCOMPARE(m_fixture.clipboard.content, FakeClipboard::Content::Text);
        QCOMPARE(m_fixture.clipboard.stored, expected);
        QCOMPARE(m_fixture.clipboard.opens, 1);
        QCOMPARE(form->Memo1->text(), text);
        QCOMPARE(form->Memo1->textCursor().selectionStart(), start);
        QCOMPARE(form->Memo1->textCursor().selectionEnd(), start + length);
        QCOMPARE(QApplication::focusWidget(), form->Memo1);
        QCOMPARE(m_writes->takeWrites(), QStringList());
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    void copyOfNothingThenPasteAddsOnlyABreak()
    {
        const auto form = openWindow(QByteArray("abc"));
        // The copy of nothing stores empty text over "old", so the paste appends CR LF followed by
        // nothing.
        setClipboard(m_fixture.clipboard, FakeClipboard::Content::Text, QByteArray("old"));
        QTest::mouseClick(form->bsSkinButton4, Qt::LeftButton);
        QTest::mouseClick(form->bsSkinButton5, Qt::LeftButton);
        QCOMPARE(chapterFile(), QByteArray("abc\r\n"));
    }

    // Select All copies by the editor's own copy, to the desktop's clipboard.
    void selectAllSelectsAndCopies_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("two lines") << QByteArray("abc\r\ndef") << QByteArray("abc\r\ndef");
        QTest::newRow("chinese, break at the end")
            << QByteArray("\xb5\xda\xd2\xbb\r\n") << QByteArray("\xb5\xda\xd2\xbb\r\n");
        // The editor's copy has nothing to copy and leaves the clipboard alone.
        QTest::newRow("empty text") << QByteArray() << QByteArray("kept");
    }
    void selectAllSelectsAndCopies()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const auto form = openWindow(text);
        // The window from openWindow uses the fake clipboard, which must stay unopened; the
        // editor's copy writes to the desktop clipboard read here.
        SystemClipboard desktop;
        desktop.putText(QByteArray("kept"));

        QTest::mouseClick(form->bsSkinButton3, Qt::LeftButton);

        QCOMPARE(desktop.getText(), expected);
        QCOMPARE(form->Memo1->textCursor().selectionStart(), 0);
        // The selection runs from 0 to the position after the last character, even when nothing is
        // copied.
        QCOMPARE(form->Memo1->textCursor().selectionEnd(), endPosition(form->Memo1));
        QCOMPARE(form->Memo1->text(), text);
        QCOMPARE(QApplication::focusWidget(), form->Memo1);
        QCOMPARE(m_writes->takeWrites(), QStringList());
        QCOMPARE(m_fixture.clipboard.opens, 0);
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    // Other programs get one and the same plain text from Select All, from the editor's own
    // copy (Ctrl+C, its context menu) and from Copy: LF breaks, no rich text beside it.
    void everyCopyGivesTheSamePlainText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("two lines") << QByteArray("abc\r\ndef") << QByteArray("abc\ndef");
        QTest::newRow("chinese, empty line, break at the end")
            << QByteArray("\xb5\xda\xd2\xbb\r\n\r\nx\r\n")
            << QByteArray("\xe7\xac\xac\xe4\xb8\x80\n\nx\n");
        QTest::newRow("spaces kept") << QByteArray("a  b \r\n c") << QByteArray("a  b \n c");
        // A byte that forms no character reaches other programs as a question mark.
        QTest::newRow("byte forming no character") << QByteArray("a\xff") << QByteArray("a?");
    }
    void everyCopyGivesTheSamePlainText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, utf8);
        SystemClipboard desktop;
        ChapterDirFixture::write(chapterFilePath(1), text);
        TForm1 form(ApplicationWindowNames, m_fixture.failures, m_fixture.opener, desktop,
                    [](TForm1 &window) { window.chapters().OpenFirstChapter(); });
        form.show();
        // What the clipboard holds, emptied again for the next copy to fill.
        const auto placed = [] {
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            auto held = data ? qMakePair(data->formats(), data->data(QStringLiteral("text/plain")))
                             : qMakePair(QStringList(), QByteArray());
            QGuiApplication::clipboard()->clear();
            return held;
        };
        const QStringList plainOnly{QStringLiteral("text/plain")};

        // The three copies run in turn: Select All, then Ctrl+C on the selection it left, then
        // Copy on that same selection.
        QTest::mouseClick(form.bsSkinButton3, Qt::LeftButton);
        QCOMPARE(placed(), qMakePair(plainOnly, utf8));
        QTest::keyClick(form.Memo1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(placed(), qMakePair(plainOnly, utf8));
        QTest::mouseClick(form.bsSkinButton4, Qt::LeftButton);
        QCOMPARE(placed(), qMakePair(plainOnly, utf8));
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    void heldClipboardFails_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::newRow("copy") << false;
        QTest::newRow("paste") << true;
    }
    void heldClipboardFails()
    {
        QFETCH(bool, paste);
        const auto form = openWindow(QByteArray("abc"));
        setClipboard(m_fixture.clipboard, FakeClipboard::Content::Text, QByteArray("old"));
        // The fake clipboard now refuses to open, for copy and paste alike.
        m_fixture.clipboard.heldByAnotherProgram = true;
        select(form->Memo1, 0, 2);
        TbsSkinButton *button = paste ? form->bsSkinButton5 : form->bsSkinButton4;

        QTest::mouseClick(button, Qt::LeftButton);

        // One message, and the clipboard's kind, bytes, the text, the file and the selection are
        // all left as they were.
        QCOMPARE(m_fixture.failures.shown, QStringList{QStringLiteral("Cannot open clipboard")});
        QCOMPARE(m_fixture.clipboard.content, FakeClipboard::Content::Text);
        QCOMPARE(m_fixture.clipboard.stored, QByteArray("old"));
        QCOMPARE(form->Memo1->text(), QByteArray("abc"));
        QCOMPARE(chapterFile(), QByteArray("abc"));
        QCOMPARE(m_writes->takeWrites(), QStringList());
        QCOMPARE(form->Memo1->textCursor().selectionEnd(), 2);
        // The command stopped before its focus step: the button keeps what it took.
        QCOMPARE(QApplication::focusWidget(), button);
    }

    // Select All takes no result from the editor's copy and has nothing of ours to fail.
    void selectAllIgnoresAHeldClipboard()
    {
        const auto form = openWindow(QByteArray("abc"));
        m_fixture.clipboard.heldByAnotherProgram = true;
        QTest::mouseClick(form->bsSkinButton3, Qt::LeftButton);
        QVERIFY(m_fixture.failures.shown.isEmpty());
        // 3 is the length of "abc": Select All still selected everything while the clipboard was
        // held.
        QCOMPARE(form->Memo1->textCursor().selectionEnd(), 3);
        QCOMPARE(QApplication::focusWidget(), form->Memo1);
    }

    // Copy and Paste through the desktop's clipboard give back the very bytes.
    void copyThenPasteThroughTheDesktopClipboard()
    {
        SystemClipboard desktop;
        ChapterDirFixture::write(chapterFilePath(1), QByteArray("\xb5\xda\xff\r\nz"));
        TForm1 form(ApplicationWindowNames, m_fixture.failures, m_fixture.opener, desktop,
                    [](TForm1 &window) { window.chapters().OpenFirstChapter(); });
        form.show();
        // Positions 0 to 3 cover the double-byte character, the lone byte and the break.
        select(form.Memo1, 0, 3);
        QTest::mouseClick(form.bsSkinButton4, Qt::LeftButton);
        // Other programs get the character and the break; the lone byte stays an escape.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("第") + QChar(0xDCFF) + QLatin1Char('\n'));
        m_writes->takeWrites();
        QTest::mouseClick(form.bsSkinButton5, Qt::LeftButton);
        // The file does not end in CR LF, so CR LF goes first, then the copied bytes, which end in
        // their own break; the escape has turned back into the lone byte.
        QCOMPARE(chapterFile(), QByteArray("\xb5\xda\xff\r\nz\r\n\xb5\xda\xff\r\n"));
        QCOMPARE(m_writes->takeWrites(), QStringList{QStringLiteral("01.chr")});
    }
};

QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
