/*
 * Drives the main window's find window through real key presses, clicks and input-method events,
 * checking the editor's selection, the window's status line, chapter 1's file, the write spy and
 * the chapter history. Each test writes chapter 1's file, opens the form on it through the
 * fixture, opens the find window with Ctrl+F or Ctrl+H, and types a phrase into the field named
 * 查找内容. Finding only moves the editor's selection. Replacing is checked on disk, in the history
 * and against undo. The word-count box and the fixed colours under a dark desktop theme are
 * reached from the same editor.
 */
#include "chapters/chapterhistory.h"
#include "chapters/textcapacity.h"
#include "skin/plainpalette.h"
#include "tests/support/darkdesktoptheme.h"
#include "tests/support/filewritespy.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/findwindow.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinmemo.h"
#include "ui/wordcountbox.h"

#include <QAccessible>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// 张三说李四。 / 李四说张三。 / 张三, as the chapter file holds them.
const QByteArray ZhangSan("\xd5\xc5\xc8\xfd");
// Raw byte pieces of the chapter file. The expected file after a replacement is spelled from the
// same pieces, so the comparisons never depend on converting text.
const QByteArray WangWu("\xcd\xf5\xce\xe5");
const QByteArray WangWuLang("\xcd\xf5\xce\xe5\xc0\xc9");
const QByteArray Shuo("\xcb\xb5");
const QByteArray LiSi("\xc0\xee\xcb\xc4");
const QByteArray FullStop("\xa1\xa3");

// Puts name three times: at the start of line one, before the full stop of line two, and alone on
// line three. With a two-character name and each CRLF counted as one editor position, the matches
// lie at 0..2, 10..12 and 14..16.
QByteArray chapterWith(const QByteArray &name)
{
    return name + Shuo + LiSi + FullStop + "\r\n" + LiSi + Shuo + name + FullStop + "\r\n" + name;
}

} // namespace

// The find window on the real main window, as a writer uses it: the keys that open it, finding
// each way and round the chapter, the match shown while the window has the focus, and
// replacing one match or all of them as one edit that is saved whole and undone in one step.
class TestFindWindow : public QObject
{
    Q_OBJECT

private:
    // Shared by every test; init and cleanup bracket each test function with enter and leave.
    MainWindowFixture m_fixture;

    // The file is written before the form opens, so the editor loads exactly these bytes. A short
    // write stops the whole run at once rather than testing against a wrong chapter.
    std::unique_ptr<TForm1> openWith(const QByteArray &chapter)
    {
        QFile file(chapterFilePath(1));
        if (!file.open(QIODevice::WriteOnly) || file.write(chapter) != chapter.size())
            qFatal("cannot write the chapter");
        file.close();
        return m_fixture.open();
    }

    // The shortcut goes to the editor, so the editor is given the focus first. The wait is at most
    // 100 × 20 ms, about two seconds. The window is returned even if it never showed, and callers
    // check that themselves.
    static FindWindow *press(TForm1 &form, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        form.Memo1->setFocus();
        QTest::keyClick(form.Memo1, key, modifiers);
        // Opened once the key's event has returned.
        for (int wait = 0; wait < 100 && !form.findWindow()->isVisible(); ++wait)
            QTest::qWait(20);
        return form.findWindow();
    }

    // Fields are told apart by accessible name. qFatal does not return, so a missing field ends
    // the run instead of yielding a null pointer.
    static QLineEdit *field(FindWindow *window, const QString &name)
    {
        for (QLineEdit *edit : window->findChildren<QLineEdit *>())
            if (edit->accessibleName() == name)
                return edit;
        qFatal("no field %s", qPrintable(name));
    }

    // The caption is compared with its mnemonic marker, as set on the button.
    static QPushButton *button(FindWindow *window, const QString &caption)
    {
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->text() == caption)
                return button;
        qFatal("no button %s", qPrintable(caption));
    }

    // With no selection both values are the caret's position.
    static std::pair<int, int> selection(const TbsSkinMemo *memo)
    {
        const QTextCursor cursor = memo->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }

    // Types text as one key that gives it (keyClicks takes Latin letters alone).
    static void type(QWidget *widget, const QString &text)
    {
        // Sends the whole string as the text of a single key press and release with no key code,
        // so any text can be typed.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
    }

    static void search(FindWindow *window, const QString &phrase)
    {
        // Selecting everything first means the typed phrase replaces any earlier one rather than
        // being appended to it.
        QLineEdit *edit = field(window, QStringLiteral("查找内容"));
        edit->selectAll();
        type(edit, phrase);
    }

private Q_SLOTS:
    void init() { m_fixture.enter(true); }
    void cleanup() { m_fixture.leave(); }

    void findsEachWayAndRoundTheChapterWithoutSaving()
    {
        // The default phrase is two characters, so each match spans two positions.
        const auto form = openWith(chapterWith(ZhangSan));
        // Created after the form has opened, so only writes made from here on are counted.
        FileWriteSpy writes(QStringLiteral("novel"));
        FindWindow *window = press(*form, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(window->windowTitle(), FindWindow::FindTitle);
        // Ctrl+F opens the find-only form: the replacement field is hidden.
        QVERIFY(!field(window, QStringLiteral("替换为"))->isVisible());
        // A screen reader hears the buttons' names without their mnemonics.
        QStringList names;
        for (const QString &caption :
             {QStringLiteral("查找下一个(&F)"), QStringLiteral("查找上一个(&B)")})
            names << QAccessible::queryAccessibleInterface(button(window, caption))
                         ->text(QAccessible::Name);
        QCOMPARE(names, (QStringList{QStringLiteral("查找下一个"), QStringLiteral("查找上一个")}));
        // Focus reaches the field after the window is shown, so the check retries until it does.
        QTRY_COMPARE(QApplication::focusWidget(), field(window, QStringLiteral("查找内容")));
        search(window, QStringLiteral("张三"));

        struct Step
        {
            Qt::KeyboardModifiers modifiers;
            std::pair<int, int> selected;
            QString status;
        };
        // Return finds forward and Shift+Return backward. From the third match at 14..16, forward
        // wraps to 0..2 and reports the wrap. From 0..2, backward wraps to 14..16, then goes to
        // 10..12 without a wrap note.
        const Step steps[] = {
            {Qt::NoModifier, {0, 2}, FindWindow::FoundText.arg(1)},
            {Qt::NoModifier, {10, 12}, FindWindow::FoundText.arg(2)},
            {Qt::NoModifier, {14, 16}, FindWindow::FoundText.arg(3)},
            {Qt::NoModifier, {0, 2}, FindWindow::WrappedAtEndText + FindWindow::FoundText.arg(1)},
            {Qt::ShiftModifier,
             {14, 16},
             FindWindow::WrappedAtStartText + FindWindow::FoundText.arg(3)},
            {Qt::ShiftModifier, {10, 12}, FindWindow::FoundText.arg(2)},
        };
        for (const Step &step : steps) {
            QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return,
                            step.modifiers);
            QCOMPARE(selection(form->Memo1), step.selected);
            QCOMPARE(window->status(), step.status);
        }

        // Case: letters of either case match unless the box is ticked.
        form->Memo1->selectAll();
        search(window, QStringLiteral("没有的人"));
        QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
        QCOMPARE(window->status(), FindWindow::NotFoundText.arg(QStringLiteral("没有的人")));
        QCOMPARE(form->Memo1->textCursor().selectedText().size(),
                 form->Memo1->toPlainText().size());

        // Finding never touches the disk: the file is byte for byte as written and the spy saw no
        // writes.
        QCOMPARE(m_fixture.chapterFile(1), chapterWith(ZhangSan));
        QCOMPARE(writes.takeWrites(), QStringList());
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    void caseSensitiveFindsOnlyItsCase()
    {
        // Three spellings of one word, at 0..6, 7..13 and 14..20.
        const auto form = openWith("iPhone IPHONE iphone");
        FindWindow *window = press(*form, Qt::Key_F, Qt::ControlModifier);
        search(window, QStringLiteral("IPHONE"));
        QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
        // Unticked, the first spelling matches whatever its case.
        QCOMPARE(selection(form->Memo1), std::make_pair(0, 6));
        // The window's first QCheckBox child, ticked directly rather than clicked.
        window->findChild<QCheckBox *>()->setChecked(true);
        QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
        // Searching on from the end of 0..6, only the all-capitals spelling matches. Searching
        // again wraps back to it as the first and only match.
        QCOMPARE(selection(form->Memo1), std::make_pair(7, 13));
        QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
        QCOMPARE(selection(form->Memo1), std::make_pair(7, 13));
        QCOMPARE(window->status(), FindWindow::WrappedAtEndText + FindWindow::FoundText.arg(1));
    }

    // The editor hides its selection without the focus: the match is drawn all the same, and
    // is the editor's selection once the writer is back in it.
    void matchShownThenSelectedInTheEditor()
    {
        const auto form = openWith(chapterWith(ZhangSan));
        TbsSkinMemo *memo = form->Memo1;
        FindWindow *window = press(*form, Qt::Key_F, Qt::ControlModifier);
        search(window, QStringLiteral("李四"));
        QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
        // The find field still has the focus, so the editor would normally hide its selection.
        QVERIFY(!memo->hasFocus());
        // Drawn in the selection's colours, though the editor hides its selection unfocused.
        const QColor highlight = memo->palette().color(QPalette::Active, QPalette::Highlight);
        // Counts the viewport pixels that exactly equal the active highlight colour. More than 100
        // means a two-glyph selection really is painted.
        const auto highlighted = [memo, highlight] {
            const QImage shown = memo->viewport()->grab().toImage();
            int pixels = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    pixels += shown.pixelColor(x, y) == highlight ? 1 : 0;
            return pixels;
        };
        QVERIFY2(highlighted() > 100, "the match is not drawn");

        // Escape closes the window and gives the editor back the focus, asynchronously, hence the
        // retrying check.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QTRY_VERIFY(memo->hasFocus());
        QVERIFY2(highlighted() > 100, "the selection is not shown");
        // Unfocused again, with no match shown, the selection is hidden as ever.
        form->bsSkinButton1->setFocus();
        QVERIFY(!memo->hasFocus());
        QCOMPARE(highlighted(), 0);
        // The selection is still the match: this button puts it on the fixture's clipboard.
        QTest::mouseClick(form->bsSkinButton4, Qt::LeftButton);
        QCOMPARE(m_fixture.clipboard.getText(), LiSi);
    }

    void windowStepsAsideFromTheMatch()
    {
        QByteArray chapter;
        // Twelve lines push the phrase well below the top, so the window can be placed over it.
        for (int line = 0; line < 12; ++line)
            chapter += "line\r\n";
        const auto form = openWith(chapter + "needle");
        FindWindow *window = press(*form, Qt::Key_F, Qt::ControlModifier);
        search(window, QStringLiteral("needle"));
        // Put the window right over where the match will be shown.
        QTextCursor end(form->Memo1->document());
        end.movePosition(QTextCursor::End);
        const QPoint match =
            form->Memo1->viewport()->mapToGlobal(form->Memo1->cursorRect(end).center());
        window->move(match - QPoint(window->width() / 2, window->height() / 2));
        // The move is carried out by the window system, so the check retries until the frame
        // really covers the spot.
        QTRY_VERIFY(window->frameGeometry().contains(match));
        QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
        QCOMPARE(form->Memo1->textCursor().selectedText(), QStringLiteral("needle"));
        // After the find, the caret sits at the end of the selection. Its rectangle in global
        // coordinates stands for where the match is shown.
        const QRect shown(form->Memo1->viewport()->mapToGlobal(form->Memo1->cursorRect().topLeft()),
                          form->Memo1->cursorRect().size());
        // The window must have moved clear of the match but stayed on its screen.
        QTRY_VERIFY(!window->frameGeometry().intersects(shown));
        QVERIFY(window->screen()->geometry().intersects(window->frameGeometry()));
    }

    void inputMethodTextGoesIntoTheField()
    {
        const auto form = openWith(chapterWith(ZhangSan));
        FindWindow *window = press(*form, Qt::Key_F, Qt::ControlModifier);
        QLineEdit *phrase = field(window, QStringLiteral("查找内容"));
        phrase->clear();
        // A preedit string is shown first. The commit then replaces it, so only the committed text
        // may remain in the field.
        QInputMethodEvent composing(QStringLiteral("lisi"), {});
        QCoreApplication::sendEvent(phrase, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("李四"));
        QCoreApplication::sendEvent(phrase, &commit);
        QCOMPARE(phrase->text(), QStringLiteral("李四"));
        QTest::keyClick(phrase, Qt::Key_Return);
        // The first 李四 in the chapter occupies 3..5.
        QCOMPARE(selection(form->Memo1), std::make_pair(3, 5));
    }

    void typingGoesOnWhileTheWindowIsOpen()
    {
        const auto form = openWith("abc");
        FindWindow *window = press(*form, Qt::Key_F, Qt::ControlModifier);
        search(window, QStringLiteral("b"));
        // Finds "b" at 1..2 before the editor takes the focus back.
        QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
        form->Memo1->setFocus();
        QTest::keyClick(form->Memo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(form->Memo1, QStringLiteral("de"));
        // Each keystroke in the editor is saved at once, even with the find window open, and the
        // window stays up.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abcde"));
        QVERIFY(window->isVisible());
        // F3 from the editor looks for the phrase again, round the chapter.
        QTest::keyClick(form->Memo1, Qt::Key_F3);
        QCOMPARE(selection(form->Memo1), std::make_pair(1, 2));
        QTest::keyClick(form->Memo1, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(selection(form->Memo1), std::make_pair(1, 2));
        // Neither F3 search writes anything.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abcde"));
    }

    void reopenedWithTheLastPhraseOrTheSelection()
    {
        const auto form = openWith(chapterWith(ZhangSan));
        TbsSkinMemo *memo = form->Memo1;
        FindWindow *window = press(*form, Qt::Key_F, Qt::ControlModifier);
        search(window, QStringLiteral("说"));
        QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
        // Closes the window so the next Ctrl+F opens it again and reseeds the field.
        QTest::keyClick(window, Qt::Key_Escape);

        // A selection across a line break is no phrase: the last one stays.
        memo->selectAll();
        press(*form, Qt::Key_F, Qt::ControlModifier);
        // Taken once and reused: reopening shows the same widget again.
        QLineEdit *phrase = field(window, QStringLiteral("查找内容"));
        QCOMPARE(phrase->text(), QStringLiteral("说"));
        // The phrase is selected in the field, so typing replaces it.
        QCOMPARE(phrase->selectedText(), QStringLiteral("说"));
        QTest::keyClick(window, Qt::Key_Escape);

        QTextCursor cursor = memo->textCursor();
        // Selects 3..5, the first 李四, which lies on one line and so becomes the phrase.
        cursor.setPosition(3);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        // Ctrl+H opens the same window in its replace form.
        press(*form, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(window->windowTitle(), FindWindow::ReplaceTitle);
        QCOMPARE(phrase->text(), QStringLiteral("李四"));
        QCOMPARE(phrase->selectedText(), QStringLiteral("李四"));
    }

    void replaceTakesOnlyAnExactMatch()
    {
        const auto form = openWith(chapterWith(ZhangSan));
        FindWindow *window = press(*form, Qt::Key_H, Qt::ControlModifier);
        search(window, QStringLiteral("张三"));
        type(field(window, QStringLiteral("替换为")), QStringLiteral("王五"));
        // Caret at 1, inside the first name but not selecting it.
        QTextCursor caret = form->Memo1->textCursor();
        caret.setPosition(1);
        form->Memo1->setTextCursor(caret);

        // Not on a match: it only finds.
        QTest::mouseClick(button(window, QStringLiteral("替换(&R)")), Qt::LeftButton);
        QCOMPARE(selection(form->Memo1), std::make_pair(10, 12));
        QCOMPARE(m_fixture.chapterFile(1), chapterWith(ZhangSan));
        // On a match: replaced and saved, and the next one found.
        QTest::mouseClick(button(window, QStringLiteral("替换(&R)")), Qt::LeftButton);
        QCOMPARE(selection(form->Memo1), std::make_pair(14, 16));
        QCOMPARE(window->status(), FindWindow::ReplacedOneText + FindWindow::FoundText.arg(3));
        QCOMPARE(m_fixture.chapterFile(1), ZhangSan + Shuo + LiSi + FullStop + "\r\n" + LiSi +
                                               Shuo + WangWu + FullStop + "\r\n" + ZhangSan);
    }

    void replaceAllIsOneEditSavedOnceAndUndoneOnce()
    {
        const auto form = openWith(chapterWith(ZhangSan));
        TbsSkinMemo *memo = form->Memo1;
        FindWindow *window = press(*form, Qt::Key_H, Qt::ControlModifier);
        search(window, QStringLiteral("张三"));
        type(field(window, QStringLiteral("替换为")), QStringLiteral("王五郎"));
        // A text the history has not kept yet (it keeps the one opened), and the caret then
        // before the full stop of the second line.
        memo->setFocus();
        // Typing "x" at the start gives a text unlike the one opened, so the history must record
        // it when everything is replaced.
        QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(memo, QStringLiteral("x"));
        QTextCursor caret = memo->textCursor();
        // With the "x" shifting everything by one, position 13 is just before line two's full
        // stop. Each replacement before it adds one character, since a three-character name
        // replaces a two-character one.
        caret.setPosition(13);
        memo->setTextCursor(caret);
        FileWriteSpy writes(QStringLiteral("novel"));

        // Three matches are replaced in one edit: the file is written exactly once, as chapter 1's
        // file.
        QTest::mouseClick(button(window, QStringLiteral("全部替换(&A)")), Qt::LeftButton);
        QCOMPARE(window->status(), FindWindow::ReplacedAllText.arg(3));
        QCOMPARE(m_fixture.chapterFile(1), "x" + chapterWith(WangWuLang));
        QCOMPARE(writes.takeWrites(), QStringList{QStringLiteral("01.chr")});
        // Two of the three replacements lie before the caret at 13, so it moves to 15, with no
        // selection.
        QCOMPARE(selection(memo), std::make_pair(15, 15));
        QVERIFY(m_fixture.failures.shown.isEmpty());

        // The text before it is in the history.
        const QList<HistoryVersion> versions = form->history().versions(1);
        QVERIFY(!versions.isEmpty());
        // The newest version is the text just before the replacement, marked as such.
        QCOMPARE(versions.constFirst().reason, HistoryReason::ReplacedAll);
        QCOMPARE(ChapterHistory::read(versions.constFirst(), 1 << 20), "x" + chapterWith(ZhangSan));

        memo->setFocus();
        // One undo step restores the whole text and saves it in a single further write.
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_fixture.chapterFile(1), "x" + chapterWith(ZhangSan));
        QCOMPARE(writes.takeWrites(), QStringList{QStringLiteral("01.chr")});
    }

    void replaceAllBeyondTheCapacityChangesNothing()
    {
        // The name grows from 4 to 6 bytes three times, so the replaced file needs exactly 6 more
        // bytes than this.
        const QByteArray chapter = chapterWith(ZhangSan);
        const auto form = openWith(chapter);
        TextCapacity capacity = TextCapacity::editor();
        capacity.bytes = chapter.size() + 5; // three longer names need 6 bytes more
        form->Memo1->setCapacity(capacity);
        FindWindow *window = press(*form, Qt::Key_H, Qt::ControlModifier);
        search(window, QStringLiteral("张三"));
        type(field(window, QStringLiteral("替换为")), QStringLiteral("王五郎"));
        FileWriteSpy writes(QStringLiteral("novel"));

        // One byte short: the capacity failure is reported, and neither the file, the undo stack
        // nor the history gains anything.
        QTest::mouseClick(button(window, QStringLiteral("全部替换(&A)")), Qt::LeftButton);
        QCOMPARE(m_fixture.failures.shown,
                 QStringList{QStringLiteral("Text exceeds memo capacity")});
        QCOMPARE(m_fixture.chapterFile(1), chapter);
        QCOMPARE(writes.takeWrites(), QStringList());
        QVERIFY(!form->Memo1->document()->isUndoAvailable());
        for (const HistoryVersion &version : form->history().versions(1))
            QVERIFY(version.reason != HistoryReason::ReplacedAll);
        // Within it, it goes.
        capacity.bytes = chapter.size() + 6;
        form->Memo1->setCapacity(capacity);
        QTest::mouseClick(button(window, QStringLiteral("全部替换(&A)")), Qt::LeftButton);
        QCOMPARE(m_fixture.chapterFile(1), chapterWith(WangWuLang));
    }

    // Ctrl+Shift+G from the editor: the open chapter's figures, counted from the editor's text
    // (which the file does not hold yet), and the novel's with the other chapters' files.
    void wordCountFromTheEditor()
    {
        // Chapter 1 is opened with the fixed bytes below. The typing adds " ok" only in the
        // editor, and chapter 2's file is written separately.
        const auto form = openWith(QByteArray("\xa1\xa1\xa1\xa1\xcb\xfb\xd0\xa6\xc1\xcb\xa1\xa3"));
        QFile second(chapterFilePath(2));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write("don't stop");
        second.close();
        form->Memo1->setFocus();
        QTest::keyClick(form->Memo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(form->Memo1, QStringLiteral(" ok"));
        QTest::keyClick(form->Memo1, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        // The box is created only when first asked for, so the wait is on the pointer itself, up
        // to about two seconds.
        for (int wait = 0; wait < 100 && !form->wordCountBox(); ++wait)
            QTest::qWait(20);
        QVERIFY(form->wordCountBox());
        QVERIFY(form->wordCountBox()->isVisible());
        const auto *table = form->wordCountBox()->findChild<QTableWidget *>();
        QVERIFY(table);
        const auto cell = [table](int row, int column) {
            const QTableWidgetItem *item = table->item(row, column);
            return item ? item->text() : QString();
        };
        // The last row is the novel's total. Against the chapter's 5 it leaves 2 for the second
        // file's "don't stop", so the editor's unsaved text was counted. It is retried because the
        // figures may arrive after the box is shown.
        QTRY_COMPARE(cell(table->rowCount() - 1, 0), QStringLiteral("7"));
        QCOMPARE(table->verticalHeaderItem(0)->text(), WordCountBox::chapterRow(1));
        // 字数, 中文字符, 字符数（不计空格）, 段落数 of "　　他笑了。 ok".
        QCOMPARE((QStringList{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3)}),
                 (QStringList{"5", "3", "6", "1"}));
        QCOMPARE(table->verticalHeaderItem(table->rowCount() - 1)->text(), WordCountBox::NovelRow);
    }

    void fixedColoursUnderADarkDesktopTheme()
    {
        QColor fieldBackground;
        QString fieldStyle;
        QPalette windowPalette;
        {
            // The scope ends the theme and the form before the comparisons, so the saved values
            // are what was shown under the dark theme.
            const DarkDesktopTheme dark;
            const auto form = openWith("abc");
            FindWindow *window = press(*form, Qt::Key_H, Qt::ControlModifier);
            QLineEdit *phrase = field(window, QStringLiteral("查找内容"));
            const QImage shown = phrase->grab().toImage();
            // Sampled 6 pixels in from the field's right edge, at mid-height, away from the text
            // on the left, where only the background shows.
            fieldBackground = shown.pixelColor(shown.width() - 6, shown.height() / 2);
            fieldStyle = phrase->style()->name();
            windowPalette = window->palette();
        }

        QVERIFY(windowPalette == plainPalette());
        QCOMPARE(fieldBackground, plainPalette().color(QPalette::Base));
        QCOMPARE(fieldStyle.toLower(), QStringLiteral("fusion"));
    }

    void keysAskForAChapterWithText()
    {
        const auto form = openWith(QByteArray());
        form->Memo1->setFocus();
        // In an empty chapter Ctrl+F, Ctrl+H and F3 open nothing. processEvents lets any queued
        // opening run before the check.
        QTest::keyClick(form->Memo1, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(form->Memo1, Qt::Key_H, Qt::ControlModifier);
        QTest::keyClick(form->Memo1, Qt::Key_F3);
        QCoreApplication::processEvents();
        QVERIFY(!form->findWindow()->isVisible());
        // The chapter's 字数 is there to ask for, even of an empty chapter.
        QTest::keyClick(form->Memo1, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        for (int wait = 0; wait < 100 && !form->wordCountBox(); ++wait)
            QTest::qWait(20);
        QVERIFY(form->wordCountBox() && form->wordCountBox()->isVisible());
        QCOMPARE(form->Memo1->toPlainText(), QString());
        QCOMPARE(m_fixture.chapterFile(1), QByteArray());
    }
};

// Creates the application and runs every private slot, with init and cleanup around each test.
QTEST_MAIN(TestFindWindow)
#include "tst_findwindow.moc"
