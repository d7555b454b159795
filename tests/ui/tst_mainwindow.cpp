/*
 * Qt Test checks of the main window TForm1 as a user meets it: its geometry, focus and Tab order,
 * the editor's scroll bar, the selection display and the editor's context menu. init() enters the
 * fixture and clears the clipboard, each test opens a fresh form through m_fixture.open(), and
 * cleanup() leaves the fixture again. Geometry is compared in client coordinates through inClient
 * and resizeClient, so a frame drawn in the contents margins does not change the expected
 * rectangles. Several tests read chapter files through the fixture to confirm that typing,
 * switching chapters and menu edits reach disk.
 */
#include "chapters/chapterfiles.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinpanel.h"
#include "ui/tbsskinscrollbar.h"
#include "ui/tbsskinxformbutton.h"
#include "ui/tform1.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

// The main window as a user meets it: its layout, focus and tab order, the editor's scroll
// bar and context menu.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Shared by every test; init() and cleanup() bracket each test with enter() and leave(), so
    // each test starts from a fresh fixture.
    MainWindowFixture m_fixture;

    // Buttons are identified by their caption and other widgets by their object name, which is why
    // tabCycle sets the two editors' object names and mixes captions with names in its
    // expectations.
    static QString focusName()
    {
        const QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("<none>");
        // A focused button reports its caption, for example "第一章", rather than an object name.
        if (const auto *button = qobject_cast<const QAbstractButton *>(focus))
            return button->text();
        return focus->objectName();
    }
    // Presses Tab, or Backtab when any modifier is given, the given number of times and records
    // the focus name after each press.
    static QStringList cycle(TForm1 &form, Qt::KeyboardModifiers modifiers, int steps)
    {
        QStringList seen;
        for (int i = 0; i < steps; ++i) {
            // Each key goes to whatever holds the focus at that moment, so every press starts
            // where the previous one left the focus.
            QTest::keyClick(QApplication::focusWidget(), modifiers ? Qt::Key_Backtab : Qt::Key_Tab,
                            modifiers);
            seen << focusName();
        }
        Q_UNUSED(form);
        return seen;
    }
    // A rectangle given in client coordinates, as placed in the window: the frame drawn by
    // the window sits in its contents margins.
    static QRect inClient(const TForm1 &form, const QRect &rect)
    {
        // With contents margins of 4, 30, 4, 4, a design rectangle at (0, 0) becomes one at (4,
        // 30).
        return rect.translated(form.contentsRect().topLeft());
    }
    static void resizeClient(TForm1 &form, const QSize &client)
    {
        // The margins are added to the wanted client size; margins of 4, 30, 4, 4 and a client of
        // 1000 x 600 give a window of 1008 x 634.
        const QMargins frame = form.contentsMargins();
        form.resize(client.width() + frame.left() + frame.right(),
                    client.height() + frame.top() + frame.bottom());
    }
    // The paragraph shown at the top of the editor.
    static QTextBlock topLine(const TbsSkinMemo &memo)
    {
        // Probes one pixel below the viewport's top edge, halfway across, so the block found is
        // the one drawn first.
        return memo.cursorForPosition(QPoint(memo.viewport()->width() / 2, 1)).block();
    }
    // Lines that fit in the editor: the count of one-line paragraphs before the bar turns on.
    static int linesThatFit(TForm1 &form)
    {
        // Starts from a single line, because the count is derived from the moment the bar first
        // turns on.
        form.Memo1->setPlainText(QStringLiteral("x"));
        // Lines are appended until the bar enables; the 500-block cap ends the loop even if the
        // bar never turns on.
        while (!form.bsSkinScrollBar1->isEnabled() && form.Memo1->blockCount() < 500)
            form.Memo1->appendPlainText(QStringLiteral("x"));
        // The last line appended is the one that overflowed, so one is subtracted from the count.
        return form.Memo1->blockCount() - 1;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.enter(false);
        // Clearing the clipboard keeps one test's copies from changing the enabled state of Paste
        // in the next test.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { m_fixture.leave(); }

    // --- layout ---------------------------------------------------------------------------

    void opensAsDesigned()
    {
        const auto form = m_fixture.open();
        QCOMPARE(form->pos(), QPoint(206, 137));
        // The client width is the side panel's 121 pixels, the editor's 722 and the bar's 19: 121
        // + 722 + 19 = 862.
        QCOMPARE(form->contentsRect().size(), QSize(862, 449));
        QCOMPARE(form->bsSkinPanel1->geometry(), inClient(*form, QRect(0, 0, 121, 449)));
        QCOMPARE(form->Memo1->geometry(), inClient(*form, QRect(121, 0, 722, 449)));
        QCOMPARE(form->bsSkinScrollBar1->geometry(), inClient(*form, QRect(843, 0, 19, 449)));
        QCOMPARE(form->bsSkinPanel2->geometry(), inClient(*form, QRect(288, 104, 297, 217)));
        // The About panel has its design place but starts hidden.
        QVERIFY(!form->bsSkinPanel2->isVisible());
        // An empty editor fits, so the bar starts disabled.
        QVERIFY(!form->bsSkinScrollBar1->isEnabled());
        QCOMPARE(form->windowTitle(), QStringLiteral("青禾社区小说写作工具V1.0 Alpha by青禾"));
        // Later controls lie above earlier ones: the About panel above the editor.
        const QObjectList children = form->children();
        // Qt paints later siblings over earlier ones, so a higher index in children() means the
        // panel is drawn over the editor.
        QVERIFY(children.indexOf(form->bsSkinPanel2) > children.indexOf(form->Memo1));
    }

    // Each row gives a client size and the expected editor, bar and About positions; the editor's
    // width is the client width minus 121 and 19, so 1000 − 140 = 860 with the bar at x 981.
    void layoutFollowsTheClientSize_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("aboutShown");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QRect>("scrollBar");
        QTest::addColumn<QPoint>("aboutTopLeft");
        QTest::newRow("doubled, About hidden")
            << QSize(1724, 898) << false << QRect(121, 0, 1584, 898) << QRect(1705, 0, 19, 898)
            << QPoint(724, 316);
        QTest::newRow("doubled, About shown")
            << QSize(1724, 898) << true << QRect(121, 0, 1584, 898) << QRect(1705, 0, 19, 898)
            << QPoint(724, 316);
        QTest::newRow("1000 x 600, About hidden")
            << QSize(1000, 600) << false << QRect(121, 0, 860, 600) << QRect(981, 0, 19, 600)
            << QPoint(358, 175);
        QTest::newRow("smaller, About shown") << QSize(600, 300) << true << QRect(121, 0, 460, 300)
                                              << QRect(581, 0, 19, 300) << QPoint(155, 34);
        // Returns to the design size with the About panel shown; it must land on the design
        // rectangles from opensAsDesigned.
        QTest::newRow("back to design") << QSize(862, 449) << true << QRect(121, 0, 722, 449)
                                        << QRect(843, 0, 19, 449) << QPoint(288, 104);
    }
    void layoutFollowsTheClientSize()
    {
        QFETCH(QSize, client);
        QFETCH(bool, aboutShown);
        QFETCH(QRect, editor);
        QFETCH(QRect, scrollBar);
        QFETCH(QPoint, aboutTopLeft);
        const auto form = m_fixture.open();
        // Set before resizing, so each row also shows that the panel's visibility does not affect
        // its placement.
        form->bsSkinPanel2->setVisible(aboutShown);
        // Going through 1300 x 700 first makes every row's geometry the result of a resize,
        // including the design-size row, which would otherwise be no resize at all.
        resizeClient(*form, QSize(1300, 700));
        resizeClient(*form, client);
        QCOMPARE(form->contentsRect().size(), client);
        QCOMPARE(form->bsSkinPanel1->geometry(),
                 inClient(*form, QRect(0, 0, 121, client.height())));
        QCOMPARE(form->Memo1->geometry(), inClient(*form, editor));
        QCOMPARE(form->bsSkinScrollBar1->geometry(), inClient(*form, scrollBar));
        QCOMPARE(form->bsSkinPanel2->geometry(),
                 inClient(*form, QRect(aboutTopLeft, QSize(297, 217))));
        // Resizing must leave the visibility that was set unchanged.
        QCOMPARE(form->bsSkinPanel2->isVisible(), aboutShown);
        // Buttons keep their places in the panel, the About panel's children in it.
        const QList<QPair<QWidget *, QRect>> fixed = {
            {form->bsSkinButton1, QRect(24, 48, 75, 25)},
            {form->bsSkinXFormButton1, QRect(24, 82, 75, 25)},
            {form->bsSkinXFormButton2, QRect(24, 117, 75, 25)},
            {form->bsSkinButton2, QRect(24, 152, 75, 25)},
            {form->bsSkinButton3, QRect(24, 192, 75, 25)},
            {form->bsSkinButton4, QRect(24, 226, 75, 25)},
            {form->bsSkinButton5, QRect(24, 261, 75, 25)},
            {form->bsSkinButton6, QRect(24, 296, 75, 25)},
            {form->bsSkinButton7, QRect(110, 184, 75, 25)},
            {form->Memo2, QRect(55, 80, 185, 89)},
        };
        // These rectangles are relative to each widget's parent, so they stay the same for every
        // client size.
        for (const auto &[widget, rect] : fixed)
            QCOMPARE(widget->geometry(), rect);
    }

    // A frame drawn by the window narrows the client area to the contents rectangle.
    void layoutStaysInsideTheContentsMargins()
    {
        const auto form = m_fixture.open();
        // The margins add 8 pixels of width and 34 of height, which the resize below makes up,
        // leaving a client of 1000 x 600.
        form->setContentsMargins(4, 30, 4, 4);
        form->resize(1000 + 8, 600 + 34);
        // The expected values are the 1000 x 600 row's rectangles shifted by (4, 30), for example
        // the editor at 121 + 4 = 125 and the About panel at 358 + 4, 175 + 30.
        QCOMPARE(form->bsSkinPanel1->geometry(), QRect(4, 30, 121, 600));
        QCOMPARE(form->Memo1->geometry(), QRect(125, 30, 860, 600));
        QCOMPARE(form->bsSkinScrollBar1->geometry(), QRect(985, 30, 19, 600));
        QCOMPARE(form->bsSkinPanel2->geometry(), QRect(4 + 358, 30 + 175, 297, 217));
    }

    // --- focus and tab order --------------------------------------------------------------

    void firstActivationFocusesChapterOneAndEnterClicksIt()
    {
        const auto form = m_fixture.open();
        // The focus checks need the window active; without that QApplication::focusWidget() has
        // nothing to report.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), form->bsSkinButton1);
        QSignalSpy clicked(form->bsSkinButton1, &QAbstractButton::clicked);
        // Return on the focused 第一章 button must click it exactly once and leave chapter 1 current.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(form->chapters().state().CurrentChapter, 1);
    }

    // In each order list, the 第二章 and 第三章 buttons never appear, so Tab passes over them; the last
    // entry repeats the first one reached, which shows that the cycle wraps.
    void tabCycle_data()
    {
        QTest::addColumn<bool>("aboutShown");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QStringList>("order");
        const QStringList hidden = {"第四章", "全选",  "复制",   "粘贴",
                                    "关于",   "Memo1", "第一章", "第四章"};
        // With the About panel shown, its 确定 button and Memo2 join the cycle right after Memo1.
        const QStringList shown = {"第四章", "全选", "复制",  "粘贴",   "关于",
                                   "Memo1",  "确定", "Memo2", "第一章", "第四章"};
        QTest::newRow("About hidden, Tab") << false << false << hidden;
        QTest::newRow("About shown, Tab") << true << false << shown;
        QTest::newRow("About hidden, Shift+Tab")
            << false << true
            << QStringList{"Memo1", "关于", "粘贴", "复制", "全选", "第四章", "第一章", "Memo1"};
        QTest::newRow("About shown, Shift+Tab")
            << true << true << QStringList{"Memo2", "确定", "Memo1",  "关于",   "粘贴",
                                           "复制",  "全选", "第四章", "第一章", "Memo2"};
    }
    void tabCycle()
    {
        QFETCH(bool, aboutShown);
        QFETCH(bool, backwards);
        QFETCH(QStringList, order);
        const auto form = m_fixture.open();
        // focusName reports non-button widgets by object name, so the editors need known names for
        // the order lists to match.
        form->Memo1->setObjectName(QStringLiteral("Memo1"));
        form->Memo2->setObjectName(QStringLiteral("Memo2"));
        form->bsSkinPanel2->setVisible(aboutShown);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Every cycle starts from 第一章, the button focused on first activation.
        QCOMPARE(focusName(), QStringLiteral("第一章"));
        // One press per expected entry, so the recorded list and the expected list have the same
        // length.
        QCOMPARE(cycle(*form, backwards ? Qt::ShiftModifier : Qt::NoModifier, int(order.size())),
                 order);
    }

    // The editor takes no Tab as text; it moves the focus on.
    void tabInTheEditorMovesTheFocus()
    {
        const auto form = m_fixture.open();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Memo1->setFocus();
        QTest::keyClicks(form->Memo1, QStringLiteral("a"));
        QTest::keyClick(form->Memo1, Qt::Key_Tab);
        // The Tab was not inserted as text, and text() returns the editor's bytes.
        QCOMPARE(form->Memo1->text(), QByteArray("a"));
        QVERIFY(!form->Memo1->hasFocus());
        // The typed character is already in chapter 1's file, which shows that the edit was saved
        // before the Tab was pressed.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("a"));
    }

    void chapterTwoAndThreeKeepTheEditorsFocus_data()
    {
        QTest::addColumn<int>("chapter");
        QTest::newRow("第二章") << 2;
        QTest::newRow("第三章") << 3;
    }
    void chapterTwoAndThreeKeepTheEditorsFocus()
    {
        QFETCH(int, chapter);
        const auto form = m_fixture.open();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Clicking the viewport gives the editor the focus, just as a user would.
        QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton);
        QVERIFY(form->Memo1->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QTest::mouseClick(chapter == 2 ? form->bsSkinXFormButton1 : form->bsSkinXFormButton2,
                          Qt::LeftButton);
        // The 第二章 and 第三章 buttons are skipped by Tab and also leave the focus in the editor when
        // clicked.
        QVERIFY(form->Memo1->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cd"));
        // "ab" stays in chapter 1 while "cd" goes to the chosen chapter, so the switch saved the
        // old chapter and loaded the new one before the next typing.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("ab"));
        QCOMPARE(m_fixture.chapterFile(chapter), QByteArray("cd"));
    }

    // Chapters 1 and 4 take the focus from the editor; Space and Enter then click them again.
    void chapterOneAndFourTakeTheFocus()
    {
        const auto form = m_fixture.open();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton);
        QTest::mouseClick(form->bsSkinButton2, Qt::LeftButton);
        // Unlike chapters 2 and 3, the 第四章 button keeps the focus after a click.
        QCOMPARE(QApplication::focusWidget(), form->bsSkinButton2);
        QCOMPARE(form->chapters().state().CurrentChapter, 4);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        // With the button focused, "x" goes to the button rather than the editor, so chapter 4's
        // file stays empty.
        QCOMPARE(m_fixture.chapterFile(4), QByteArray());
        QSignalSpy clicked(form->bsSkinButton2, &QAbstractButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The keypad Enter needs KeypadModifier; together with Space it gives the two clicks
        // counted below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicked.size(), 2);
    }

    // --- editor and scroll bar ------------------------------------------------------------

    void scrollBarFollowsTheDisplayLines()
    {
        const auto form = m_fixture.open();
        TbsSkinScrollBar *bar = form->bsSkinScrollBar1;
        // Both steps are one display line, which barAndEditorScrollTogether relies on when it
        // pages.
        QCOMPARE(bar->SmallChange(), 1);
        QCOMPARE(bar->LargeChange(), 1);
        QVERIFY(!bar->isEnabled());
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(bar->value(), 0);

        const int fit = linesThatFit(*form);
        // Fewer than six fitting lines would make the later checks meaningless; the message prints
        // the count.
        QVERIFY2(fit > 5, qPrintable(QString::number(fit)));
        // Right at the point of overflow: one line more than fits, the bar enabled by one.
        QVERIFY(bar->isEnabled());
        QCOMPARE(form->Memo1->blockCount(), fit + 1);
        QCOMPARE(bar->minimum(), 0);
        // The maximum is the number of display lines beyond those that fit: one extra line gives
        // 1, and two more lines give 3.
        QCOMPARE(bar->maximum(), 1);
        form->Memo1->appendPlainText(QStringLiteral("x"));
        form->Memo1->appendPlainText(QStringLiteral("x"));
        QCOMPARE(bar->maximum(), 3);

        // Removing lines until they fit turns the bar off again, back at 0.
        form->Memo1->setPlainText(QStringLiteral("x\n").repeated(fit - 1) + QStringLiteral("x"));
        QVERIFY(!bar->isEnabled());
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(bar->value(), 0);
    }

    // Wrapped lines count as display lines: one long paragraph needs the bar as well.
    void wrappedLinesCount()
    {
        const auto form = m_fixture.open();
        const int fit = linesThatFit(*form);
        // 4000 characters in a single paragraph, which only wrapping can spread over several
        // lines.
        form->Memo1->setPlainText(QStringLiteral("青禾").repeated(2000));
        QCOMPARE(form->Memo1->blockCount(), 1);
        const int displayLines = form->Memo1->document()->firstBlock().layout()->lineCount();
        QVERIFY(displayLines > fit);
        QVERIFY(form->bsSkinScrollBar1->isEnabled());
        // Wrapped lines count the same as paragraphs, so the maximum is the display lines minus
        // those that fit.
        QCOMPARE(form->bsSkinScrollBar1->maximum(), displayLines - fit);
        // Wrapping leaves nothing to scroll sideways.
        QCOMPARE(form->Memo1->horizontalScrollBar()->maximum(), 0);
    }

    void barAndEditorScrollTogether()
    {
        const auto form = m_fixture.open();
        TbsSkinScrollBar *bar = form->bsSkinScrollBar1;
        QStringList lines;
        // Each line's text equals its block number, so the top line's text shows the bar's value
        // directly.
        for (int i = 0; i < 200; ++i)
            lines << QString::number(i);
        form->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
        QVERIFY(bar->isEnabled());
        QCOMPARE(bar->value(), 0);

        // The editor scrolled: the bar's position is the first visible line.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Memo1->setFocus();
        QTest::keyClick(form->Memo1, Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End must carry the bar to within one of its maximum; the message prints the value
        // reached.
        QVERIFY2(bar->value() >= bar->maximum() - 1, qPrintable(QString::number(bar->value())));
        // Compares block numbers, which match display lines here because none of the 200 short
        // lines wraps.
        QCOMPARE(topLine(*form->Memo1).blockNumber(), bar->value());

        // The bar moved: the editor shows that line first.
        bar->setValue(42);
        QCOMPARE(topLine(*form->Memo1).text(), QStringLiteral("42"));
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(topLine(*form->Memo1).text(), QStringLiteral("43"));
        // With LargeChange 1, a page step back moves one line, from 43 to 42.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(topLine(*form->Memo1).text(), QStringLiteral("42"));
        // A click 5 pixels above the bar's bottom edge must advance by exactly one line, to 43.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(9, bar->height() - 5));
        QCOMPARE(topLine(*form->Memo1).text(), QStringLiteral("43"));
        QCOMPARE(bar->value(), 43);
    }

    // The selection shows only while the editor has the focus.
    void selectionHiddenWithoutTheFocus()
    {
        const auto form = m_fixture.open();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TbsSkinMemo *memo = form->Memo1;
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("Qinghe novel"));
        memo->selectAll();
        // The Active group's Highlight color is what a focused editor draws its selection in.
        const QColor selection = memo->palette().color(QPalette::Active, QPalette::Highlight);
        const auto shows = [&] {
            // Grabs the viewport and searches only its top-left 120 x 40 pixels, where the
            // one-line selected text lies.
            const QImage image = memo->viewport()->grab().toImage();
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 120; ++x)
                    if (QColor(image.pixel(x, y)) == selection)
                        return true;
            return false;
        };
        QVERIFY(shows());
        // Moving the focus to the 全选 button must remove every highlight pixel.
        form->bsSkinButton3->setFocus();
        QVERIFY(!shows());
        memo->setFocus();
        QVERIFY(shows());
    }

    // --- context menu ---------------------------------------------------------------------

    void contextMenuItems()
    {
        const auto form = m_fixture.open();
        // The caller owns the returned menu, and it is destroyed when the unique_ptr goes out of
        // scope.
        const std::unique_ptr<QMenu> menu = form->Memo1->createContextMenu();
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"撤消", "-", "剪切", "复制", "粘贴", "删除", "-", "选择所有",
                                     "-", "历史版本…", "-", "查找…", "替换…", "字数统计…"}));
        // The About panel's notice keeps the editor's plain menu.
        const std::unique_ptr<QMenu> notice = form->Memo2->createContextMenu();
        texts.clear();
        for (const QAction *action : notice->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts,
                 (QStringList{"撤消", "-", "剪切", "复制", "粘贴", "删除", "-", "选择所有"}));
    }

    // Each row sets the text, a selection (−1 for none), whether "ab" is typed, read-only mode,
    // and the clipboard content, then gives the enabled letters.
    void contextMenuEnabledItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectTo");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("clipboard"); // "<none>" for no text on the clipboard
        // Undo, Cut, Copy, Paste, Delete, Select All, the history, find, replace, 字数
        QTest::addColumn<QString>("enabled");
        // With an empty editor and an empty clipboard, only the history entry (H) and 字数 (W) are
        // enabled.
        QTest::newRow("empty editor, empty clipboard") << "" << 0 << 0 << false << false << "<none>"
                                                       << "------H--W";
        QTest::newRow("empty editor, text on the clipboard")
            << "" << 0 << 0 << false << false << "abc"
            << "---P--H--W";
        // An image is not text, so Paste stays disabled just as with an empty clipboard.
        QTest::newRow("empty editor, image on the clipboard")
            << "" << 0 << 0 << false << false << "<image>"
            << "------H--W";
        QTest::newRow("text, no selection") << "abc" << 1 << 1 << false << false << "<none>"
                                            << "-----AHFRW";
        QTest::newRow("part selected") << "abc" << 1 << 3 << false << false << "x"
                                       << "-XCPDAHFRW";
        // With everything selected, Select All is disabled, and with no clipboard text, Paste is
        // as well.
        QTest::newRow("all selected") << "abc" << 0 << 3 << false << false << "<none>"
                                      << "-XC-D-HFRW";
        QTest::newRow("all selected backwards") << "abc" << 3 << 0 << false << false << "<none>"
                                                << "-XC-D-HFRW";
        QTest::newRow("after typing") << "" << -1 << -1 << true << false << "<none>"
                                      << "U----AHFRW";
        // Read-only while no chapter is open: nothing may change the text, not even a paste.
        QTest::newRow("read-only, part selected") << "abc" << 0 << 2 << false << true << "x"
                                                  << "--C--AH---";
        QTest::newRow("read-only after typing") << "" << -1 << -1 << true << true << "x"
                                                << "-----AH---";
    }
    void contextMenuEnabledItems()
    {
        QFETCH(QString, text);
        QFETCH(int, selectFrom);
        QFETCH(int, selectTo);
        QFETCH(bool, typed);
        QFETCH(bool, readOnly);
        QFETCH(QString, clipboard);
        QFETCH(QString, enabled);
        const auto form = m_fixture.open();
        TbsSkinMemo *memo = form->Memo1;
        memo->setPlainText(text);
        // Typing goes into the emptied editor, so the only change that Undo can offer is this
        // typing.
        if (typed)
            QTest::keyClicks(memo, QStringLiteral("ab"));
        // A negative start leaves the caret where setPlainText or the typing left it.
        if (selectFrom >= 0) {
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(selectFrom);
            cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        }
        // Read-only is set only after the typing and the selection, so both take effect first.
        memo->setReadOnly(readOnly);
        if (clipboard == QLatin1String("<image>")) {
            // A small filled image gives the clipboard content that is not text.
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            QGuiApplication::clipboard()->setImage(image);
        } else if (clipboard != QLatin1String("<none>")) {
            QGuiApplication::clipboard()->setText(clipboard);
        }
        const std::unique_ptr<QMenu> menu = memo->createContextMenu();
        QString shown;
        // One letter per non-separator entry, in menu order: Undo, Cut, Copy, Paste, Delete,
        // Select All, history, find, replace and 字数.
        const QString letters = QStringLiteral("UXCPDAHFRW");
        qsizetype item = 0;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // The index counts only real entries, so separators do not shift the letters.
            shown += action->isEnabled() ? letters.at(item) : QLatin1Char('-');
            ++item;
        }
        QCOMPARE(shown, enabled);
    }

    // Edits made through the menu change the text like typing, and are saved.
    void menuEditsAreSaved()
    {
        const auto form = m_fixture.open();
        TbsSkinMemo *memo = form->Memo1;
        // Typing goes to chapter 1, which the fresh form has open, and saves there.
        QTest::keyClicks(memo, QStringLiteral("abcd"));
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(1);
        // Selects "bc", the characters at positions 1 and 2.
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        const auto trigger = [&](const QString &text) {
            // A fresh menu is built for each trigger because its enabled entries follow the
            // current selection and clipboard.
            const std::unique_ptr<QMenu> menu = memo->createContextMenu();
            for (QAction *action : menu->actions())
                if (action->text() == text)
                    action->trigger();
        };
        trigger(QStringLiteral("剪切"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));
        // The cut is saved at once, leaving "ad" on disk.
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("ad"));
        trigger(QStringLiteral("粘贴"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("abcd"));
        // Undo reverts the paste, not the cut, so the file returns to "ad".
        trigger(QStringLiteral("撤消"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray("ad"));
        trigger(QStringLiteral("选择所有"));
        trigger(QStringLiteral("复制"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ad"));
        trigger(QStringLiteral("删除"));
        QCOMPARE(m_fixture.chapterFile(1), QByteArray());
        // None of these edits may show a failure message.
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    void menuOpensAtThePointerOrTheEditorsCentre_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("right click") << false;
        QTest::newRow("menu key") << true;
    }
    void menuOpensAtThePointerOrTheEditorsCentre()
    {
        QFETCH(bool, keyboard);
        const auto form = m_fixture.open();
        // Room on the 800-pixel screen for the whole menu where it opens: a menu that would
        // reach past the screen's edge is moved back onto it.
        form->move(0, 0);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TbsSkinMemo *memo = form->Memo1;
        memo->setFocus();
        QPoint openedAt;
        QStringList texts;
        // Queued before the menu opens, this runs once events are processed while the popup is up;
        // it records the popup's position and entries and then closes it.
        QTimer::singleShot(0, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                openedAt = menu->pos();
                for (const QAction *action : menu->actions())
                    texts << action->text();
                menu->close();
            }
        });
        // The click position is given in viewport coordinates.
        const QPoint click(150, 90);
        if (keyboard) {
            // What the menu key delivers; its position, the text cursor's, is not where the
            // menu opens.
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(3, 3),
                                  memo->mapToGlobal(QPoint(3, 3)));
            QCoreApplication::sendEvent(memo, &key);
        } else {
            // Through the window, as the platform delivers a right click.
            QTest::mouseClick(form->windowHandle(), Qt::RightButton, Qt::NoModifier,
                              memo->viewport()->mapTo(form.get(), click));
        }
        // Waits until the queued callback has seen the popup.
        QTRY_VERIFY(!texts.isEmpty());
        // A first entry of "撤消" confirms that the popup is the editor's context menu.
        QCOMPARE(texts.first(), QStringLiteral("撤消"));
        // The keyboard menu opens at the centre of the editor and the mouse menu at the click,
        // both in global coordinates.
        const QPoint expected = keyboard ? memo->mapToGlobal(memo->rect().center())
                                         : memo->viewport()->mapToGlobal(click);
        QCOMPARE(openedAt, expected);
    }
};

// Generates a main() that creates the application and runs each private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
