/*
 * Checks the skinned controls against a skin loaded from the stored resource. It covers which
 * mouse and key actions make a button emit clicked, which controls take the focus, and how
 * controls draw and pick fonts with the full skin, with a skin missing one object, or with no
 * usable skin. init reloads the resource into m_data and builds a fresh SkinStyle before each
 * test, so each test starts from the full skin. Tests that need a partial or broken skin build
 * their own TbsSkinData and style, leaving the shared ones untouched.
 */
#include "skin/skincodec.h"
#include "skin/skinnames.h"
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "tests/support/fakes.h"
#include "ui/createchild.h"
#include "ui/skinstyle.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinlinklabel.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinpanel.h"
#include "ui/tbsskinscrollbar.h"
#include "ui/tbsskinstdlabel.h"
#include "ui/tbsskinxformbutton.h"

#include <QSignalSpy>
#include <QTest>

// The controls on their own: clicking rules, focus, and drawing from the skin or without it.
class TestSkinControls : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init before each test: m_data reads the bytes held by m_stored, and m_style draws
    // from m_data, so m_stored and m_data must outlive m_style and every control wired to them.
    TbsCompressedStoredSkin m_stored;
    TbsSkinData m_data;
    std::unique_ptr<SkinStyle> m_style;

    // A window with one skinned button, an XForm button and an editor, all on the stored skin.
    struct Window
    {
        // Declared first so it is constructed before the member initializers below pass &top as
        // the parent; the three controls are then children that top deletes.
        QWidget top;
        TbsSkinButton *button = createChild<TbsSkinButton>(QStringLiteral("第一章"), &top);
        TbsSkinXFormButton *xform = createChild<TbsSkinXFormButton>(QStringLiteral("第二章"), &top);
        TbsSkinMemo *memo = createChild<TbsSkinMemo>(&top);
        // The controls keep pointers to data and style, so both must outlive the Window; each test
        // passes the fixture's members, which do.
        Window(TbsSkinData &data, SkinStyle &style)
        {
            button->setGeometry(24, 48, 75, 25);
            xform->setGeometry(24, 82, 75, 25);
            memo->setGeometry(121, 0, 300, 200);
            // The braced list needs one element type, hence each pointer is cast to QWidget *.
            for (QWidget *w : {static_cast<QWidget *>(button), static_cast<QWidget *>(xform),
                               static_cast<QWidget *>(memo)}) {
                w->setStyle(&style);
                // A reference dynamic_cast throws std::bad_cast for a widget that is not a
                // SkinnedControl, so every control listed here must derive from it.
                dynamic_cast<SkinnedControl &>(*w).setSkinData(&data);
            }
            top.resize(430, 200);
            // The window is shown and activated so that focus and key events reach its controls;
            // each test waits for qWaitForWindowActive before acting.
            top.show();
            top.activateWindow();
        }
    };

    // Unpacks a second copy of the stored resource and copies every object except the one named
    // missing into a new skin; a name no object has yields all of them.
    static Skin skinWithout(const QString &missing)
    {
        TbsCompressedStoredSkin stored;
        stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        const Skin full = SkinCodec::unpack(stored.CompressedData());
        Skin partial(QStringLiteral("partial"));
        for (const SkinObject &object : full.objects())
            if (object.name() != missing)
                partial.addObject(object);
        return partial;
    }

private Q_SLOTS:
    void init()
    {
        m_stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        m_data.setCompressedStoredSkin(&m_stored);
        m_style = std::make_unique<SkinStyle>(m_data);
    }

    // Only a left click, Space on its release, Return and keypad Enter count as one click; right
    // and middle clicks, a release off the button, Space still held and a letter count none.
    void buttonClicks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left click") << "left click" << 1;
        QTest::newRow("right click") << "right click" << 0;
        QTest::newRow("middle click") << "middle click" << 0;
        QTest::newRow("released outside") << "released outside" << 0;
        QTest::newRow("space pressed and released") << "space" << 1;
        QTest::newRow("space pressed only") << "space down" << 0;
        QTest::newRow("return") << "return down" << 1;
        QTest::newRow("keypad enter") << "enter down" << 1;
        QTest::newRow("letter") << "letter" << 0;
    }
    void buttonClicks()
    {
        QFETCH(QString, action);
        QFETCH(int, clicks);
        Window window(m_data, *m_style);
        QVERIFY(QTest::qWaitForWindowActive(&window.top));
        TbsSkinButton *button = window.button;
        // Given the focus first so the key rows act on a focused button, as a user's keys would.
        button->setFocus();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        if (action == QLatin1String("left click")) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (action == QLatin1String("right click")) {
            QTest::mouseClick(button, Qt::RightButton);
        } else if (action == QLatin1String("middle click")) {
            QTest::mouseClick(button, Qt::MiddleButton);
        } else if (action == QLatin1String("released outside")) {
            QTest::mousePress(button, Qt::LeftButton);
            QVERIFY(button->isDown());
            // The button is 75 wide, so x = 200 lies outside it: the release there must not click
            // even though the press left it down.
            QTest::mouseMove(button, QPoint(200, 12));
            QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
        } else if (action == QLatin1String("space")) {
            QTest::keyPress(button, Qt::Key_Space);
            QCOMPARE(clicked.size(), 0); // a click only once Space is released
            QVERIFY(button->isDown());
            QTest::keyRelease(button, Qt::Key_Space);
        } else if (action == QLatin1String("space down")) {
            QTest::keyPress(button, Qt::Key_Space);
        } else if (action == QLatin1String("return down")) {
            // Only a press is sent with no release: Return clicks on the press itself, unlike
            // Space.
            QTest::keyPress(button, Qt::Key_Return);
        } else if (action == QLatin1String("enter down")) {
            QTest::keyPress(button, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (action == QLatin1String("letter")) {
            QTest::keyClick(button, Qt::Key_A);
        }
        QCOMPARE(clicked.size(), clicks);
    }

    // A mouse press moves the focus from the editor to the button before the release, unlike the
    // XForm button below.
    void buttonTakesTheFocusWhenPressed()
    {
        Window window(m_data, *m_style);
        QVERIFY(QTest::qWaitForWindowActive(&window.top));
        window.memo->setFocus();
        QTest::mousePress(window.button, Qt::LeftButton);
        QVERIFY(window.button->hasFocus());
        QTest::mouseRelease(window.button, Qt::LeftButton);
    }

    // The XForm button clicks by mouse yet leaves the focus on the editor, and Space and Return
    // sent to it add no click, because its focus policy is NoFocus.
    void xformButtonLeavesTheFocusAndIgnoresKeys()
    {
        Window window(m_data, *m_style);
        QVERIFY(QTest::qWaitForWindowActive(&window.top));
        window.memo->setFocus();
        QSignalSpy clicked(window.xform, &QAbstractButton::clicked);
        QTest::mouseClick(window.xform, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(window.memo->hasFocus());
        QTest::keyClick(window.xform, Qt::Key_Space);
        QTest::keyClick(window.xform, Qt::Key_Return);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(window.xform->focusPolicy(), Qt::NoFocus);
    }

    // With the skin, a button's face is the skin's piece; the pixels show it.
    void buttonDrawsItsSkinPiece()
    {
        Window window(m_data, *m_style);
        const SkinPiece *normal = m_data.object(SkinNames::Button)->piece(QStringLiteral("normal"));
        QVERIFY(normal);
        // The piece is rendered at the XForm button's own size, 75 x 25, so each checked point
        // falls at the same place in both images.
        const QImage expected = normal->render(window.xform->size());
        const QImage drawn = window.xform->grab().toImage();
        // The left edge's middle: the border, clear of the caption.
        for (const QPoint at : {QPoint(0, 12), QPoint(1, 12), QPoint(3, 3)})
            QCOMPARE(QColor(drawn.pixel(at)), QColor(expected.pixel(at)));
    }

    // skinFont is true only when the skin font is on and the skin has the Button object; either
    // missing gives the control's default font.
    void fontComesFromTheSkinObject_data()
    {
        QTest::addColumn<bool>("useSkinFont");
        QTest::addColumn<bool>("skinHasObject");
        QTest::addColumn<bool>("skinFont");
        QTest::newRow("skin font") << true << true << true;
        QTest::newRow("skin lacks the object") << true << false << false;
        QTest::newRow("skin font turned off") << false << true << false;
    }
    void fontComesFromTheSkinObject()
    {
        QFETCH(bool, useSkinFont);
        QFETCH(bool, skinHasObject);
        QFETCH(bool, skinFont);
        TbsSkinData data;
        // The row without the object drops only the Button object through skinWithout, leaving the
        // rest of the skin in place.
        data.setSkin(skinHasObject ? SkinCodec::unpack(m_stored.CompressedData())
                                   : skinWithout(SkinNames::Button));
        TbsSkinButton button(QStringLiteral("复制"));
        button.setUseSkinFont(useSkinFont);
        button.setSkinData(&data);
        const QFont expected =
            skinFont ? data.object(SkinNames::Button)->font()->toFont() : button.DefaultFont();
        QCOMPARE(button.font(), expected);
        // The sizes pin both fonts apart: 13 pixels for the skin's, 12 for the default.
        QCOMPARE(button.font().pixelSize(), skinFont ? 13 : 12);
    }

    // A skin that is corrupt or lacks objects never fails: every control draws its plain look
    // with its default font, and takes the skin again when a usable one arrives.
    void unusableSkinGivesPlainLooks_data()
    {
        QTest::addColumn<QByteArray>("compressed");
        // Three unusable inputs: bytes that do not unpack, no bytes at all, and a valid pack of a
        // skin with no objects.
        QTest::newRow("corrupt") << QByteArray("\x00\x00\x01\x00not zlib", 12);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no objects") << SkinCodec::pack(Skin(QStringLiteral("bare")));
    }
    void unusableSkinGivesPlainLooks()
    {
        QFETCH(QByteArray, compressed);
        TbsCompressedStoredSkin stored;
        TbsSkinData data;
        // The stored skin is attached while still empty, so the controls start with no skin
        // object.
        data.setCompressedStoredSkin(&stored);
        SkinStyle style(data);
        QWidget top;
        auto *panel = createChild<TbsSkinPanel>(&top);
        panel->setBorderStyle(TbsSkinPanel::bvRaised);
        auto *button = createChild<TbsSkinButton>(QStringLiteral("确定"), panel);
        auto *memo = createChild<TbsSkinMemo>(&top);
        auto *bar = createChild<TbsSkinScrollBar>(&top);
        auto *label = createChild<TbsSkinStdLabel>(QStringLiteral("标题"), panel);
        const QList<QWidget *> controls = {panel, button, memo, bar, label};
        for (QWidget *w : controls) {
            w->setStyle(&style);
            dynamic_cast<SkinnedControl &>(*w).setSkinData(&data);
        }
        panel->setGeometry(0, 0, 297, 217);
        button->setGeometry(110, 184, 75, 25);
        memo->setGeometry(300, 0, 200, 200);
        bar->setGeometry(500, 0, 19, 200);
        top.resize(520, 220);
        top.show();

        // The bytes arrive only after the controls are wired, so this checks that each control
        // reacts to a change of the stored skin without being set again.
        stored.setCompressedData(compressed);
        for (QWidget *w : controls) {
            const auto &control = dynamic_cast<const SkinnedControl &>(*w);
            QVERIFY(!control.skinObject());
            QCOMPARE(w->font(), control.DefaultFont());
            // A non-null grab shows each control still paints with no skin object.
            QVERIFY(!w->grab().isNull());
        }
        // Plain defaults that differ per control: the label's default font is 11 pixels, the
        // memo's text black, and the panel fills its own background.
        QCOMPARE(label->font().pixelSize(), 11);
        QCOMPARE(memo->palette().color(QPalette::Text), QColor(Qt::black));
        QVERIFY(panel->autoFillBackground());

        // Reloading the resource into the same stored object must give each control its skin
        // object back, with the memo's font and base colour taken from the skin's Memo object.
        stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        for (QWidget *w : controls)
            QVERIFY(dynamic_cast<const SkinnedControl &>(*w).skinObject());
        QCOMPARE(memo->font(), data.object(SkinNames::Memo)->font()->toFont());
        QCOMPARE(memo->palette().color(QPalette::Base),
                 data.object(SkinNames::Memo)->color(QStringLiteral("base")));
    }

    // A skin lacking one object leaves the controls that name it plain and the rest skinned.
    void skinLackingAnObjectLeavesOnlyThoseControlsPlain()
    {
        TbsSkinData data;
        data.setSkin(skinWithout(SkinNames::Button));
        SkinStyle style(data);
        TbsSkinButton button(QStringLiteral("关于"));
        TbsSkinMemo memo;
        for (QWidget *w : {static_cast<QWidget *>(&button), static_cast<QWidget *>(&memo)}) {
            w->setStyle(&style);
            dynamic_cast<SkinnedControl &>(*w).setSkinData(&data);
        }
        button.resize(75, 25);
        // Only the Button object is missing, so the button falls back to its default font and
        // still paints, while the memo keeps its skin object and skin font.
        QVERIFY(!button.skinObject());
        QCOMPARE(button.font(), button.DefaultFont());
        QVERIFY(!button.grab().isNull());
        QVERIFY(memo.skinObject());
        QCOMPARE(memo.font(), data.object(SkinNames::Memo)->font()->toFont());
    }

    void linkLabelTurnsBlueUnderThePointer()
    {
        // The fake opener records each URL it is asked to open, so the click can be checked
        // without opening anything.
        FakeUrlOpener opener;
        TbsSkinLinkLabel link(QStringLiteral("qinghe.example"),
                              QStringLiteral("http://qinghe.example/"), opener);
        link.resize(102, 14);
        link.show();
        const QColor normal = link.palette().color(QPalette::WindowText);
        QVERIFY(link.font().underline());
        // The link's colour at rest must differ from blue, or the hover check below would pass
        // without any change.
        QVERIFY(normal != QColor(Qt::blue));
        // Enter and leave events are sent straight to the link, so the hover colour changes
        // without a real pointer.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&link, &enter);
        QCOMPARE(link.palette().color(QPalette::WindowText), QColor(Qt::blue));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&link, &leave);
        QCOMPARE(link.palette().color(QPalette::WindowText), normal);
        QTest::mouseClick(&link, Qt::LeftButton);
        QCOMPARE(opener.opened, QStringList{QStringLiteral("http://qinghe.example/")});
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestSkinControls)
#include "tst_skincontrols.moc"
