/*
 * Checks that FrameLook::fromSkin decodes a skin's border, caption and caption-button objects into
 * the active and inactive faces and the shared metrics, and that it keeps the plain values for
 * anything the skin leaves out. Each data row names one skin object, or none. It also gives that
 * object's keys, a Fields projection that pulls the fields under test out of the decoded look into
 * a QVariantList, and the list expected. The test function builds a skin holding at most that one
 * object and compares the projection of the decoded look. This lets one table cover colours,
 * fonts, pictures and metrics without a separate test method per field.
 */
#include "frame/framelook.h"
#include "skin/skin.h"
#include "skin/skinnames.h"
#include "tests/support/skinobjects.h"

#include <QTest>

#include <functional>

namespace {

using namespace SkinRows;

using Fields = std::function<QVariantList(const FrameLook &)>;
using SkinNames::ButtonState;
using SkinNames::CaptionButton;

// The classic system colours of the plain look.
const QColor ButtonFace(212, 208, 200);
// These are compared directly against the look's fields, so they must equal the plain look's
// values exactly. The rows below expect, for example, ButtonText for the active caption text and
// ButtonShadow for the inactive one.
const QColor ButtonText(0, 0, 0);
const QColor ButtonShadow(128, 128, 128);
const QColor ButtonHighlight(255, 255, 255);
const QColor DarkShadow(64, 64, 64);

} // namespace

// Registers the projection type with Qt's meta-type system, so that QTest::addColumn<Fields> and
// QFETCH can carry a lambda through the data table.
Q_DECLARE_METATYPE(Fields)

// The frame's look decoded from the skin's "border", "caption" and "captionbuttons" objects:
// each key lands in its look, active or inactive, and whatever the skin lacks keeps the plain
// look's value.
class TestFrameLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows are grouped by projection, and each group starts with a no-skin row that pins the plain
    // defaults. The later rows in a group set only some keys, and comparing them with that first
    // row shows which fields fell back.
    void decodesTheFrameObjects_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QVariantList>("expected");
        // unset is an invalid QVariant, expected wherever the look holds no picture. none is the
        // empty object name that makes the test function add no skin object at all.
        const QVariant unset;
        const QString none;

        // Yields eight values, the active face first and then the inactive one, each as text, top,
        // bottom and line. The plain look leaves the line colour as an invalid QColor().
        const Fields captionColours = [](const FrameLook &l) {
            QVariantList colours;
            for (const FrameFace *face : {&l.active, &l.inactive})
                colours << face->captionTextColor << face->captionTopColor
                        << face->captionBottomColor << face->captionLineColor;
            return colours;
        };
        QTest::newRow("no skin: plain caption colours")
            << none << QVariantMap() << captionColours
            << QVariantList{ButtonText,   ButtonHighlight, ButtonFace, QColor(),
                            ButtonShadow, ButtonFace,      ButtonFace, QColor()};
        QTest::newRow("caption: colours of both looks")
            << SkinNames::Caption
            << QVariantMap{{"activeText", Ink},      {"activeTop", Paper},   {"activeBottom", Sky},
                           {"activeLine", Slate},    {"inactiveText", Rust}, {"inactiveTop", Moss},
                           {"inactiveBottom", Gold}, {"inactiveLine", Plum}}
            << captionColours << QVariantList{Ink, Paper, Sky, Slate, Rust, Moss, Gold, Plum};
        // Only activeText is given, so only the first slot changes to Ink and the other seven keep
        // the plain values of the first row: each key is decoded on its own.
        QTest::newRow("caption: the active text alone")
            << SkinNames::Caption << QVariantMap{{"activeText", Ink}} << captionColours
            << QVariantList{Ink,          ButtonHighlight, ButtonFace, QColor(),
                            ButtonShadow, ButtonFace,      ButtonFace, QColor()};

        // Reads the pixel size and boldness of both faces' caption fonts, so one font key can be
        // checked against both looks.
        const Fields captionFonts = [](const FrameLook &l) {
            return QVariantList{l.active.captionFont.pixelSize(),
                                l.inactive.captionFont.pixelSize(), l.active.captionFont.bold(),
                                l.inactive.captionFont.bold()};
        };
        QTest::newRow("no skin: plain caption font")
            << none << QVariantMap() << captionFonts << QVariantList{14, 14, true, true};
        // Naming only a font family still changes the pixel size from the plain 14 to 13 in both
        // looks, while bold stays set; the single font key applies to active and inactive alike.
        QTest::newRow("caption: the skin's font in both looks")
            << SkinNames::Caption << QVariantMap{{"font", "DejaVu Sans"}} << captionFonts
            << QVariantList{13, 13, true, true};

        const Fields captionPieces = [](const FrameLook &l) {
            return QVariantList{value(l.active.captionPiece), value(l.inactive.captionPiece)};
        };
        QTest::newRow("no skin: caption bar without pictures")
            << none << QVariantMap() << captionPieces << QVariantList{unset, unset};
        QTest::newRow("caption: a picture per look")
            << SkinNames::Caption << QVariantMap{{"active", A}, {"inactive", B}} << captionPieces
            << QVariantList{A, B};
        // With only the inactive picture given, the active one stays unset instead of borrowing
        // the inactive picture, so neither look falls back to the other.
        QTest::newRow("caption: the inactive picture alone")
            << SkinNames::Caption << QVariantMap{{"inactive", B}} << captionPieces
            << QVariantList{unset, B};

        const Fields captionMetrics = [](const FrameLook &l) {
            const FrameMetrics &m = l.metrics;
            return QVariantList{m.captionHeight, m.textLeft, m.textTop, m.textRight, m.textBottom};
        };
        // The order is captionHeight, textLeft, textTop, textRight, textBottom, so the plain
        // caption is 22 high with text margins of 30 on the left and 6 on the right.
        QTest::newRow("no skin: plain caption metrics")
            << none << QVariantMap() << captionMetrics << QVariantList{22, 30, 0, 6, 0};
        // The skin's textMargin keys land in the metrics' text fields of the same side, and the
        // height key lands in captionHeight.
        QTest::newRow("caption: metrics") << SkinNames::Caption
                                          << QVariantMap{{"height", 28},
                                                         {"textMarginLeft", 26},
                                                         {"textMarginTop", 2},
                                                         {"textMarginRight", 8},
                                                         {"textMarginBottom", 3}}
                                          << captionMetrics << QVariantList{28, 26, 2, 8, 3};

        const Fields border = [](const FrameLook &l) {
            const FrameMetrics &m = l.metrics;
            return QVariantList{m.borderLeft,           m.borderTop,
                                m.borderRight,          m.borderBottom,
                                l.active.borderColor,   l.active.outlineColor,
                                l.inactive.borderColor, l.inactive.outlineColor};
        };
        // The plain border is 4 on every side, with the same ButtonFace band and DarkShadow
        // outline in both looks.
        QTest::newRow("no skin: plain border")
            << none << QVariantMap() << border
            << QVariantList{4, 4, 4, 4, ButtonFace, DarkShadow, ButtonFace, DarkShadow};
        QTest::newRow("border: sides and colours of both looks")
            << SkinNames::Border << QVariantMap{{"left", 2},           {"top", 3},
                                                {"right", 5},          {"bottom", 6},
                                                {"activeFace", Paper}, {"activeOuter", Ink},
                                                {"inactiveFace", Sky}, {"inactiveOuter", Slate}}
            << border << QVariantList{2, 3, 5, 6, Paper, Ink, Sky, Slate};
        // Setting inactiveOuter alone changes only the last slot; the sides stay 4 and the other
        // colours keep their plain values.
        QTest::newRow("border: the inactive outline alone")
            << SkinNames::Border << QVariantMap{{"inactiveOuter", Slate}} << border
            << QVariantList{4, 4, 4, 4, ButtonFace, DarkShadow, ButtonFace, Slate};

        const Fields buttonMetrics = [](const FrameLook &l) {
            const FrameMetrics &m = l.metrics;
            return QVariantList{m.buttonWidth,  m.buttonHeight, m.buttonSpacing,
                                m.buttonsRight, m.buttonTop,    m.systemButtonLeft};
        };
        // The order is width, height, spacing, right margin, top margin and system-menu left, so a
        // plain button is 21 by 18 with 2 between buttons.
        QTest::newRow("no skin: plain caption button metrics")
            << none << QVariantMap() << buttonMetrics << QVariantList{21, 18, 2, 3, 2, 3};
        QTest::newRow("caption buttons: metrics")
            << SkinNames::CaptionButtons
            << QVariantMap{{"width", 30},      {"height", 22},   {"spacing", 1},
                           {"marginRight", 7}, {"marginTop", 4}, {"sysMenuLeft", 9}}
            << buttonMetrics << QVariantList{30, 22, 1, 7, 4, 9};

        const Fields buttonColours = [](const FrameLook &l) {
            return QVariantList{
                l.active.buttonGlyphColor, l.inactive.buttonGlyphColor, l.buttonColor,
                l.buttonHoverColor,        l.buttonDownColor,           l.buttonEdgeColor};
        };
        // Plain buttons draw their glyph in ButtonText when active and ButtonShadow when inactive,
        // rest on ButtonFace, light to ButtonHighlight and sink to ButtonShadow.
        QTest::newRow("no skin: plain caption button colours")
            << none << QVariantMap() << buttonColours
            << QVariantList{ButtonText,      ButtonShadow, ButtonFace,
                            ButtonHighlight, ButtonShadow, ButtonShadow};
        // A skinned button lies on the bar: no face or edge of its own at rest.
        QTest::newRow("caption buttons: colours")
            << SkinNames::CaptionButtons
            << QVariantMap{{"glyphActive", Ink},
                           {"glyphInactive", Slate},
                           {"hoverBack", Sky},
                           {"pressedBack", Plum}}
            << buttonColours << QVariantList{Ink, Slate, QColor(Qt::transparent),
                                             Sky, Plum,  QColor(Qt::transparent)};

        // Each key joins button, state and look. The projection probes the three set combinations
        // plus neighbours that differ from one of them in exactly one of look, state or button,
        // and all of those neighbours must stay unset. So no picture leaks to another look, state
        // or button.
        QTest::newRow("caption buttons: a picture per button, state and look")
            << SkinNames::CaptionButtons
            << QVariantMap{{"closeHoverInactive", A},
                           {"sysmenuNormalActive", B},
                           {"restorePressedActive", C}}
            << Fields([](const FrameLook &l) {
                   return QVariantList{
                       value(l.inactive.buttonPiece(CaptionButton::Close, ButtonState::Hover)),
                       value(l.active.buttonPiece(CaptionButton::Close, ButtonState::Hover)),
                       value(l.inactive.buttonPiece(CaptionButton::Close, ButtonState::Normal)),
                       value(l.active.buttonPiece(CaptionButton::SystemMenu, ButtonState::Normal)),
                       value(l.active.buttonPiece(CaptionButton::Restore, ButtonState::Pressed)),
                       value(l.active.buttonPiece(CaptionButton::Maximize, ButtonState::Pressed)),
                       value(l.inactive.buttonPiece(CaptionButton::Restore, ButtonState::Pressed))};
               })
            << QVariantList{A, unset, unset, B, C, unset, unset};
    }

    // Each row decodes a fresh Skin, so no row's keys carry over into another.
    void decodesTheFrameObjects()
    {
        QFETCH(QString, object);
        QFETCH(QVariantMap, keys);
        QFETCH(Fields, fields);
        QFETCH(QVariantList, expected);
        Skin skin(QStringLiteral("frame look"));
        // An empty object name skips addObject, so the no-skin rows decode a skin without any
        // objects.
        if (!object.isEmpty())
            skin.addObject(skinObjectWith(object, keys));
        QCOMPARE(fields(FrameLook::fromSkin(skin)), expected);
    }
};

// QTEST_MAIN creates an application object before the slots run.
QTEST_MAIN(TestFrameLook)
#include "tst_framelook.moc"
