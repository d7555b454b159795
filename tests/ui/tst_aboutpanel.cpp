/*
 * Drives the main window through MainWindowFixture to check the About panel. bsSkinButton6 shows
 * bsSkinPanel2 and bsSkinButton7 hides it; while the panel is shown, the editor Memo1, pasting and
 * chapter switching keep working, and the notice Memo2 stays editable without being saved. Each
 * slot opens its own form after init enters the fixture, and cleanup leaves it. Other checks cover
 * the title and link labels, the link's hover colour, what a link click asks the fixture's opener
 * to do, and that a dark application palette changes no drawn pixel.
 */
#include "app/applicationnames.h"
#include "chapters/chapterfiles.h"
#include "tests/support/filewritespy.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinlinklabel.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinpanel.h"
#include "ui/tbsskinstdlabel.h"
#include "ui/tbsskinxformbutton.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QTest>

#include <memory>

class TestAboutPanel : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_fixture;

    // Counts the pixels of a widget's grab that equal colour exactly, alpha included; converting
    // to ARGB32 makes pixel() comparable with rgba(), and antialiased pixels of other shades are
    // not counted.
    static int pixelsOfColour(QWidget *widget, QColor colour)
    {
        const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == colour.rgba();
        return count;
    }

private Q_SLOTS:
    void init() { m_fixture.enter(false); }
    void cleanup() { m_fixture.leave(); }

    void aboutShowsThePanelAndLeavesTheFocus()
    {
        const auto form = m_fixture.open();
        QVERIFY(!form->bsSkinPanel2->isVisible());
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        QVERIFY(form->bsSkinPanel2->isVisible());
        // The clicked button keeps the focus; showing the panel moves no focus into it.
        QCOMPARE(QApplication::focusWidget(), form->bsSkinButton6);
        const QRect where = form->bsSkinPanel2->geometry();
        // A second click keeps the panel shown and in the same place, so the button shows the
        // panel rather than toggling it.
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        QVERIFY(form->bsSkinPanel2->isVisible());
        QCOMPARE(form->bsSkinPanel2->geometry(), where);
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    // Hiding sends a focus inside the panel to the window itself, never to the editor; a focus
    // elsewhere stays where it is.
    void okHidesThePanel_data()
    {
        QTest::addColumn<QString>("focusBefore");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("OK button") << QStringLiteral("ok") << QStringLiteral("window");
        QTest::newRow("notice memo") << QStringLiteral("memo2") << QStringLiteral("window");
        QTest::newRow("editor") << QStringLiteral("editor") << QStringLiteral("editor");
        QTest::newRow("chapter button") << QStringLiteral("chapter1") << QStringLiteral("chapter1");
    }
    void okHidesThePanel()
    {
        QFETCH(QString, focusBefore);
        QFETCH(QString, focusAfter);
        const auto form = m_fixture.open();
        const QMap<QString, QWidget *> widgets{{QStringLiteral("ok"), form->bsSkinButton7},
                                               {QStringLiteral("memo2"), form->Memo2},
                                               {QStringLiteral("editor"), form->Memo1},
                                               {QStringLiteral("chapter1"), form->bsSkinButton1},
                                               {QStringLiteral("window"), form.get()}};
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        widgets[focusBefore]->setFocus();
        QCOMPARE(QApplication::focusWidget(), widgets[focusBefore]);

        // Only the OK row clicks, since a mouse click on bsSkinButton7 would itself move the focus
        // onto it; the other rows call the handler directly, so the focus they set is still in
        // place when it runs.
        if (focusBefore == QLatin1String("ok"))
            QTest::mouseClick(form->bsSkinButton7, Qt::LeftButton);
        else
            form->bsSkinButton7Click(); // as when the button is worked from the keyboard

        QVERIFY(!form->bsSkinPanel2->isVisible());
        QCOMPARE(QApplication::focusWidget(), widgets[focusAfter]);
    }

    // With the focus on the window, typing reaches nothing until the editor is clicked.
    void afterOkTypingNeedsAClickOnTheEditor()
    {
        const auto form = m_fixture.open();
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        QTest::mouseClick(form->bsSkinButton7, Qt::LeftButton);
        // The focus is on the form, so the keys go there and the chapter text stays empty.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QCOMPARE(form->Memo1->text(), QByteArray());
        // Clicking into the viewport is what brings the focus back to the editor.
        QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(QApplication::focusWidget(), form->Memo1);
        QTest::keyClicks(form->Memo1, QStringLiteral("y"));
        // Typing is written at once: chapter 1's file holds the typed text without any save
        // command.
        QCOMPARE(MainWindowFixture::chapterFile(1), QByteArray("y"));
    }

    void everythingElseWorksWhileShown()
    {
        const auto form = m_fixture.open();
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        // The part of the editor beside the panel takes clicks and the focus.
        QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(QApplication::focusWidget(), form->Memo1);
        QTest::keyClicks(form->Memo1, QStringLiteral("one"));
        QCOMPARE(MainWindowFixture::chapterFile(1), QByteArray("one"));
        // The fake clipboard supplies the text that bsSkinButton5 pastes.
        m_fixture.clipboard.putText(QByteArray("p"));
        QTest::mouseClick(form->bsSkinButton5, Qt::LeftButton);
        // The paste lands on a new line after the typed text, with a CR LF between them.
        QCOMPARE(MainWindowFixture::chapterFile(1), QByteArray("one\r\np"));
        QTest::mouseClick(form->bsSkinXFormButton1, Qt::LeftButton);
        // bsSkinXFormButton1 moves to chapter 2 while the panel stays up.
        QCOMPARE(form->chapters().state().CurrentChapter, 2);
        QVERIFY(form->bsSkinPanel2->isVisible());
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    // The notice is the writer's to scribble on; it is never a chapter.
    void noticeMemoIsEditableAndNeverSaved()
    {
        const auto form = m_fixture.open();
        // The spy watches ChapterFolder from here on, so the writes taken below are only those
        // caused by typing into the notice.
        FileWriteSpy writes(ChapterFolder);
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        QVERIFY(!form->Memo2->isReadOnly());
        // The notice wraps at its own width and shows no scroll bars either way.
        QCOMPARE(form->Memo2->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(form->Memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form->Memo2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const QString before = form->Memo2->toPlainText();
        form->Memo2->setFocus();
        // Moving to the end makes the typed text an append, so the expected text is before
        // followed by note.
        form->Memo2->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->Memo2, QStringLiteral("note"));
        QCOMPARE(form->Memo2->toPlainText(), before + QStringLiteral("note"));
        // No file is written, and chapter 1 stays empty.
        QCOMPARE(writes.takeWrites(), QStringList());
        QCOMPARE(MainWindowFixture::chapterFile(1), QByteArray());
        QTest::mouseClick(form->bsSkinButton7, Qt::LeftButton);
        // Hiding and showing again keeps what was typed, so showing does not reset the notice.
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        QCOMPARE(form->Memo2->toPlainText(), before + QStringLiteral("note"));
    }

    void titleAndLink()
    {
        const auto form = m_fixture.open();
        QCOMPARE(form->bsSkinStdLabel1->text(), ApplicationTitle);
        QVERIFY(!form->bsSkinStdLabel1->wordWrap());
        // The label shows only the host, while url() holds the full address.
        QCOMPARE(form->bsSkinLinkLabel1->text(), CommunitySiteHost);
        QCOMPARE(form->bsSkinLinkLabel1->url(), CommunitySiteUrl);
        QVERIFY(form->bsSkinLinkLabel1->font().underline());
        QCOMPARE(form->bsSkinLinkLabel1->cursor().shape(), Qt::PointingHandCursor);
        // The whole host name is readable in the label's fixed width.
        const TbsSkinLinkLabel *link = form->bsSkinLinkLabel1;
        // The text's advance in the label's font must fit the contents width, so no part of the
        // host is cut off.
        QVERIFY(link->fontMetrics().horizontalAdvance(link->text()) <=
                link->contentsRect().width());
    }

    // The desktop's palette reaches no control: under a dark one the window, with the About
    // panel, its notice and its link shown, draws exactly the pixels it draws under a light one.
    void darkDesktopPaletteChangesNoPixel()
    {
        const QPalette desktop = QApplication::palette();
        // Each shot opens a fresh form, so the form is built under whatever palette is in force at
        // that moment.
        const auto shot = [this] {
            const auto form = m_fixture.open();
            QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
            return form->grab().toImage();
        };
        const QImage light = shot();

        // A dark palette built from window and button colours, with darker bases, light text and a
        // blue highlight.
        QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2d, 0x2d, 0x2d));
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase})
            dark.setColor(role, QColor(0x1e, 0x1e, 0x1e));
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text,
                                               QPalette::ButtonText, QPalette::HighlightedText})
            dark.setColor(role, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
        QApplication::setPalette(dark);
        const QImage underDark = shot();
        // The desktop palette is restored before any comparison, so a failure below leaves no dark
        // palette for later tests.
        QApplication::setPalette(desktop);

        // The sizes must match first, since the loop reads underDark at light's coordinates.
        QCOMPARE(underDark.size(), light.size());
        int differing = 0;
        for (int y = 0; y < light.height(); ++y)
            for (int x = 0; x < light.width(); ++x)
                differing += light.pixel(x, y) != underDark.pixel(x, y);
        QCOMPARE(differing, 0);
    }

    void linkTurnsBlueUnderTheMouse()
    {
        const auto form = m_fixture.open();
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        TbsSkinLinkLabel *link = form->bsSkinLinkLabel1;
        // The unhovered colour is the link's WindowText, which must differ from blue for the
        // counts below to tell the two states apart.
        const QColor normal = link->palette().color(QPalette::WindowText);
        QVERIFY(normal != QColor(Qt::blue));
        // Moving onto the editor first makes sure the link starts unhovered.
        QTest::mouseMove(form->Memo1->viewport(), QPoint(10, 10));
        QCOMPARE(pixelsOfColour(link, Qt::blue), 0);
        QVERIFY(pixelsOfColour(link, normal) > 0);

        QTest::mouseMove(link, link->rect().center());
        // Hover arrives through events, so the check retries until underMouse turns true.
        QTRY_VERIFY(link->underMouse());
        QVERIFY(pixelsOfColour(link, Qt::blue) > 0);
        // No pixel of the normal colour remains, so the whole text turns blue, not just part of
        // it.
        QCOMPARE(pixelsOfColour(link, normal), 0);

        QTest::mouseMove(form->Memo1->viewport(), QPoint(10, 10));
        // Leaving the link brings the normal colour back and removes every blue pixel.
        QTRY_VERIFY(!link->underMouse());
        QCOMPARE(pixelsOfColour(link, Qt::blue), 0);
        QVERIFY(pixelsOfColour(link, normal) > 0);
    }

    void linkClickOpensTheFullAddress()
    {
        const auto form = m_fixture.open();
        // Clears what the opener recorded earlier so the comparison sees only the click below.
        m_fixture.opener.opened.clear();
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        QTest::mouseClick(form->bsSkinLinkLabel1, Qt::LeftButton);
        // Exactly one address is opened, the full URL rather than the host the label shows.
        QCOMPARE(m_fixture.opener.opened, QStringList{CommunitySiteUrl});
        // The full address is the host with an http scheme and a trailing slash.
        QCOMPARE(CommunitySiteUrl,
                 QStringLiteral("http://") + CommunitySiteHost + QLatin1Char('/'));
        QVERIFY(m_fixture.failures.shown.isEmpty());
    }

    void linkReportsNothingWhenNothingOpensIt()
    {
        const auto form = m_fixture.open();
        // Makes the opener fail with a start error.
        m_fixture.opener.failure =
            QStringLiteral("Cannot start xdg-open: No such file or directory");
        QTest::mouseClick(form->bsSkinButton6, Qt::LeftButton);
        QTest::mouseClick(form->bsSkinLinkLabel1, Qt::LeftButton);
        // The failure shows no message and leaves the panel open.
        QVERIFY(m_fixture.failures.shown.isEmpty());
        QVERIFY(form->bsSkinPanel2->isVisible());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestAboutPanel)
#include "tst_aboutpanel.moc"
