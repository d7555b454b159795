/*
 * Checks that skin objects decode into the typed looks their controls draw from. Each data row
 * pairs a key map with a Fields projection and the list it should yield, and decodesKeysIntoFields
 * builds an object from the keys, decodes every look from it and compares the projection. All
 * values meet as QVariants, so unset optionals, null pieces and defaulted fields can be compared
 * in one list. Further tests cover absent objects, the program's stored skin, and how piece cache
 * keys follow what is drawn.
 */
#include "skin/skincodec.h"
#include "skin/skinlooks.h"
#include "skin/skinnames.h"
#include "skin/tbscompressedstoredskin.h"
#include "tests/support/skinobjects.h"

#include <QTest>

#include <functional>

namespace {

using namespace SkinRows;

// Every look decoded from one object, so that a row can name a field of any of them.
struct Looks
{
    // All six looks are decoded from the same object, so a row's keys reach every look; a row
    // reads back only the look it is about, and keys meant for another control do not matter to
    // it.
    explicit Looks(const SkinObject &object)
        : button(ButtonLook::fromObject(object)), scrollBar(ScrollBarLook::fromObject(object)),
          memo(MemoLook::fromObject(object)), panel(PanelLook::fromObject(object)),
          label(LabelLook::fromObject(object)), menu(MenuLook::fromObject(object))
    {
    }

    ButtonLook button;
    ScrollBarLook scrollBar;
    MemoLook memo;
    PanelLook panel;
    LabelLook label;
    MenuLook menu;
};

using Fields = std::function<QVariantList(const Looks &)>;

// A field as the rows write it: an unset optional and a null piece are the null variant, a
// piece is its source rectangle.
using SkinRows::value;
// The using-declaration above keeps the SkinRows overload visible; without it these local
// overloads would hide it during unqualified lookup. An unset optional gives the null variant,
// which equals the rows' unset.
template <typename T> QVariant value(const std::optional<T> &field)
{
    return field ? QVariant::fromValue(*field) : QVariant();
}
// Fields with defaults are plain colours and ints, so they come back as the value itself rather
// than as null when the key is absent.
QVariant value(const QColor &colour)
{
    return colour;
}
QVariant value(int metric)
{
    return metric;
}
// States are listed in the order normal, hover, pressed, disabled, which is the order every
// per-state row writes its expected list in.
QVariantList values(const PerState<SkinPiece> &pieces)
{
    return {value(pieces.normal), value(pieces.hover), value(pieces.pressed),
            value(pieces.disabled)};
}

} // namespace

// Registering the std::function type lets addColumn and QFETCH carry a projection through the test
// data table.
Q_DECLARE_METATYPE(Fields)

// Each skin object decoded once into the typed look its control draws from: a key the object
// has sets its field, a missing one leaves the field's default, and a missing object gives no
// look at all.
class TestSkinLooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesKeysIntoFields_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QVariantList>("expected");
        // The null variant, standing for a field the object left unset.
        const QVariant unset;

        const Fields buttonFaces = [](const Looks &l) { return values(l.button.faces); };
        const Fields buttonText = [](const Looks &l) {
            const PerState<std::optional<QColor>> &text = l.button.text;
            return QVariantList{value(text.normal), value(text.hover), value(text.pressed),
                                value(text.disabled)};
        };
        const Fields buttonFocus = [](const Looks &l) {
            return QVariantList{value(l.button.focus), value(l.button.focusInset),
                                value(l.button.radius), value(l.button.pressedShift)};
        };
        // With no keys, none of the four faces is filled in.
        QTest::newRow("button: no faces")
            << QVariantMap() << buttonFaces << QVariantList{unset, unset, unset, unset};
        QTest::newRow("button: a face per state")
            << QVariantMap{{"normal", A}, {"hover", B}, {"pressed", C}, {"disabled", D}}
            << buttonFaces << QVariantList{A, B, C, D};
        // The normal face is not copied into the other states; they stay null.
        QTest::newRow("button: the normal face alone")
            << QVariantMap{{"normal", A}} << buttonFaces << QVariantList{A, unset, unset, unset};
        QTest::newRow("button: no text colour")
            << QVariantMap() << buttonText << QVariantList{unset, unset, unset, unset};
        // A single text key fills all four states.
        QTest::newRow("button: text colour in every state")
            << QVariantMap{{"text", Ink}} << buttonText << QVariantList{Ink, Ink, Ink, Ink};
        // Keys for individual states override the shared text colour for their state only.
        QTest::newRow("button: a text colour per state")
            << QVariantMap{{"text", Ink},
                           {"textHover", Rust},
                           {"textPressed", Moss},
                           {"textDisabled", Slate}}
            << buttonText << QVariantList{Ink, Rust, Moss, Slate};
        // Filling in falls back only from text, so a hover key alone leaves normal, pressed and
        // disabled unset.
        QTest::newRow("button: hover colour without text colour")
            << QVariantMap{{"textHover", Rust}} << buttonText
            << QVariantList{unset, Rust, unset, unset};
        // Focus fields have defaults rather than being optional: dark grey focus, inset 3, radius
        // 3 and a pressed shift of 1.
        QTest::newRow("button: no focus keys")
            << QVariantMap() << buttonFocus << QVariantList{QColor(Qt::darkGray), 3, 3, 1};
        QTest::newRow("button: focus keys")
            << QVariantMap{{"focus", Gold}, {"focusInset", 5}, {"radius", 6}, {"pressedShift", 2}}
            << buttonFocus << QVariantList{Gold, 5, 6, 2};

        // drawsBar() is added as a plain bool, so it compares against true or false in the rows.
        const Fields bar = [](const Looks &l) {
            const ScrollBarLook &b = l.scrollBar;
            return QVariantList{value(b.track),        value(b.trackEdge),       value(b.width),
                                value(b.buttonLength), value(b.sliderMinLength), value(b.grip),
                                b.drawsBar()};
        };
        QTest::newRow("scroll bar: no keys")
            << QVariantMap() << bar
            << QVariantList{unset, unset, unset, unset, unset, unset, false};
        // Track, sizes and grip on their own leave drawsBar() false; it depends on the arrow and
        // thumb pieces.
        QTest::newRow("scroll bar: track, sizes and grip")
            << QVariantMap{{"track", Paper},     {"trackEdge", Slate},    {"width", 17},
                           {"buttonLength", 16}, {"sliderMinLength", 12}, {"grip", E}}
            << bar << QVariantList{Paper, Slate, 17, 16, 12, E, false};
        QTest::newRow("scroll bar: up arrow per state")
            << QVariantMap{{"upNormal", A}, {"upHover", B}, {"upPressed", C}, {"upDisabled", D}}
            << Fields([](const Looks &l) { return values(l.scrollBar.up); })
            << QVariantList{A, B, C, D};
        QTest::newRow("scroll bar: down arrow per state")
            << QVariantMap{{"downNormal", B},
                           {"downHover", C},
                           {"downPressed", D},
                           {"downDisabled", A}}
            << Fields([](const Looks &l) { return values(l.scrollBar.down); })
            << QVariantList{B, C, D, A};
        // With no thumbDisabled key, that state stays unset.
        QTest::newRow("scroll bar: thumb per state")
            << QVariantMap{{"thumbNormal", C}, {"thumbHover", D}, {"thumbPressed", E}}
            << Fields([](const Looks &l) { return values(l.scrollBar.thumb); })
            << QVariantList{C, D, E, unset};
        const Fields drawsBar = [](const Looks &l) { return QVariantList{l.scrollBar.drawsBar()}; };
        // Normal pieces for the up arrow, the down arrow and the thumb make drawsBar() true. The
        // next two rows swap one of them for a hover piece and get false, so a hover piece does
        // not stand in for a normal one.
        QTest::newRow("scroll bar: drawn with arrows and thumb")
            << QVariantMap{{"upNormal", A}, {"downNormal", B}, {"thumbNormal", C}} << drawsBar
            << QVariantList{true};
        QTest::newRow("scroll bar: plain without a thumb")
            << QVariantMap{{"upNormal", A}, {"downNormal", B}, {"thumbHover", C}} << drawsBar
            << QVariantList{false};
        QTest::newRow("scroll bar: plain without a down arrow")
            << QVariantMap{{"upNormal", A}, {"downHover", B}, {"thumbNormal", C}} << drawsBar
            << QVariantList{false};

        const Fields memo = [](const Looks &l) {
            const MemoLook &m = l.memo;
            return QVariantList{value(m.base),          value(m.text),      value(m.selection),
                                value(m.selectionText), value(m.frame),     value(m.frameFocus),
                                value(m.frameWidth),    value(m.textMargin)};
        };
        // The memo has no defaults; every field stays unset without its key.
        QTest::newRow("memo: no keys")
            << QVariantMap() << memo
            << QVariantList{unset, unset, unset, unset, unset, unset, unset, unset};
        QTest::newRow("memo: every key")
            << QVariantMap{{"base", Paper},         {"text", Ink},    {"selection", Sky},
                           {"selectionText", Plum}, {"frame", Slate}, {"frameFocus", Gold},
                           {"frameWidth", 2},       {"textMargin", 9}}
            << memo << QVariantList{Paper, Ink, Sky, Plum, Slate, Gold, 2, 9};
        // frameFocus falls back to the frame colour when only frame is given.
        QTest::newRow("memo: focus frame in the frame's colour")
            << QVariantMap{{"frame", Slate}} << memo
            << QVariantList{unset, unset, unset, unset, Slate, Slate, unset, unset};

        const Fields panel = [](const Looks &l) {
            const PanelLook &p = l.panel;
            return QVariantList{value(p.face), value(p.raisedFace), value(p.bevelWidth),
                                value(p.raised), value(p.emblem)};
        };
        // bevelWidth defaults to 1 while every other panel field stays unset.
        QTest::newRow("panel: no keys")
            << QVariantMap() << panel << QVariantList{unset, unset, 1, unset, unset};
        QTest::newRow("panel: every key") << QVariantMap{{"face", Paper},
                                                         {"raisedFace", Sky},
                                                         {"bevelWidth", 3},
                                                         {"raised", E},
                                                         {"emblem", A}}
                                          << panel << QVariantList{Paper, Sky, 3, E, A};

        const Fields label = [](const Looks &l) {
            return QVariantList{value(l.label.text), value(l.label.textDisabled)};
        };
        QTest::newRow("label: no keys") << QVariantMap() << label << QVariantList{unset, unset};
        // textDisabled falls back to text; the last row shows the fallback never runs the other
        // way.
        QTest::newRow("label: disabled in the text's colour")
            << QVariantMap{{"text", Ink}} << label << QVariantList{Ink, Ink};
        QTest::newRow("label: both colours") << QVariantMap{{"text", Ink}, {"textDisabled", Slate}}
                                             << label << QVariantList{Ink, Slate};
        QTest::newRow("label: disabled colour alone")
            << QVariantMap{{"textDisabled", Slate}} << label << QVariantList{unset, Slate};

        const Fields menu = [](const Looks &l) {
            const MenuLook &m = l.menu;
            return QVariantList{
                value(m.background),    value(m.border),     value(m.borderWidth),
                value(m.padding),       value(m.text),       value(m.disabledText),
                value(m.highlightText), value(m.highlight),  value(m.highlightRadius),
                value(m.separator),     value(m.itemHeight), value(m.separatorHeight),
                value(m.textLeft),      value(m.textRight)};
        };
        // Menu defaults: grey border of width 1, padding 2, highlight radius 0, light grey
        // separator, item height 22, separator height 7, and text insets of 20 on each side.
        QTest::newRow("menu: no keys")
            << QVariantMap() << menu
            << QVariantList{unset, QColor(Qt::gray),      1,  2, unset, unset, unset, unset,
                            0,     QColor(Qt::lightGray), 22, 7, 20,    20};
        QTest::newRow("menu: every key")
            << QVariantMap{{"background", Paper},    {"border", Slate},   {"borderWidth", 2},
                           {"padding", 4},           {"text", Ink},       {"disabledText", Moss},
                           {"highlightText", Paper}, {"highlight", Rust}, {"highlightRadius", 3},
                           {"separator", Gold},      {"itemHeight", 26},  {"separatorHeight", 9},
                           {"textLeft", 24},         {"textRight", 18}}
            << menu
            << QVariantList{Paper, Slate, 2, 4, Ink, Moss, Paper, Rust, 3, Gold, 26, 9, 24, 18};
        // One text key fills both disabledText and highlightText.
        QTest::newRow("menu: disabled and highlighted text in the text's colour")
            << QVariantMap{{"text", Ink}} << Fields([](const Looks &l) {
                   return QVariantList{value(l.menu.disabledText), value(l.menu.highlightText)};
               })
            << QVariantList{Ink, Ink};
    }

    void decodesKeysIntoFields()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(Fields, fields);
        QFETCH(QVariantList, expected);
        // The object is named "any", so the result cannot rely on which control the object is
        // named for.
        QCOMPARE(fields(Looks(skinObjectWith(QStringLiteral("any"), keys))), expected);
    }

    // Without its object a control has no look, and draws its plain one.
    void missingObjectGivesNoLook()
    {
        // A default Skin holds no objects, so looking up the button yields nothing to decode.
        const Skin empty;
        QVERIFY(!decodedLook<ButtonLook>(empty.object(SkinNames::Button)));
        // A null object pointer gives an empty optional rather than a look full of defaults.
        QVERIFY(!decodedLook<MenuLook>(nullptr));
        const SkinObject object = skinObjectWith(SkinNames::Button, {{"normal", A}});
        // Given an object, decodedLook returns a look, and its normal face carries the source the
        // object was built with.
        const std::optional<ButtonLook> button = decodedLook<ButtonLook>(&object);
        QVERIFY(button);
        QCOMPARE(button->faces.normal.source(), A);
    }

    // The program's own skin gives every control the look it is drawn from.
    void storedSkinDecodesIntoSkinnedLooks()
    {
        // The program's own stored skin is loaded and then unpacked through the codec, the same
        // way a running program gets it.
        TbsCompressedStoredSkin stored;
        stored.loadFrom(TbsCompressedStoredSkin::StoredSkinResource);
        const Skin skin = SkinCodec::unpack(stored.CompressedData());
        const ButtonLook button = ButtonLook::fromObject(*skin.object(SkinNames::Button));
        // Each of the four button faces must hold a picture and also a double-resolution picture.
        for (const SkinPiece *face : {&button.faces.normal, &button.faces.hover,
                                      &button.faces.pressed, &button.faces.disabled}) {
            QVERIFY(!face->isNull());
            QVERIFY(face->hasPicture2x());
        }
        // The stored skin sets a disabled text colour for buttons.
        QVERIFY(button.text.disabled);
        // The vertical scroll bar has its arrow and thumb pieces, so it is drawn skinned.
        QVERIFY(ScrollBarLook::fromObject(*skin.object(SkinNames::VScrollBar)).drawsBar());
        QVERIFY(MemoLook::fromObject(*skin.object(SkinNames::Memo)).frame);
        // The panel's raised piece is present, not a null piece.
        QVERIFY(!PanelLook::fromObject(*skin.object(SkinNames::Panel)).raised.isNull());
        QVERIFY(LabelLook::fromObject(*skin.object(SkinNames::StdLabel)).text);
        QVERIFY(MenuLook::fromObject(*skin.object(SkinNames::Menu)).background);
    }

    // Drawn pieces are cached by this key: copies must share it, and a piece that draws
    // differently must not.
    void pieceCacheKeyFollowsWhatIsDrawn()
    {
        // The 12 by 12 image serves as the double-resolution counterpart of the 6 by 6 picture.
        QImage picture(6, 6, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QImage picture2x(12, 12, QImage::Format_ARGB32_Premultiplied);
        picture2x.fill(Qt::white);
        // This piece is the reference; each key below is compared against its key.
        const SkinPiece piece(SkinObjectPicture, picture, A, QMargins(1, 0, 1, 0));
        // A separately built piece with the same inputs must give the same key, so the key depends
        // on the piece's contents and not on the object itself.
        QCOMPARE(SkinPiece(SkinObjectPicture, picture, A, QMargins(1, 0, 1, 0)).cacheKey(),
                 piece.cacheKey());
        // A look holds copies of its object's pieces.
        const SkinObject object = skinObjectWith(SkinNames::Button, {{"normal", A}});
        // A look copies its object's pieces, and each copy keeps the original's cache key.
        QCOMPARE(ButtonLook::fromObject(object).faces.normal.cacheKey(),
                 object.piece(QStringLiteral("normal"))->cacheKey());

        // The copy has identical pixels but is a separate image; the test expects its key to
        // differ from the reference, so the key tracks the image rather than comparing pixel
        // values.
        const QImage samePixels = picture.copy();
        // Each entry changes exactly one input from the reference piece: the source, the margins,
        // the added double-resolution picture, or the image.
        const QStringList others = {
            SkinPiece(SkinObjectPicture, picture, B, QMargins(1, 0, 1, 0)).cacheKey(),
            SkinPiece(SkinObjectPicture, picture, A).cacheKey(),
            SkinPiece(SkinObjectPicture, picture, A, QMargins(1, 0, 1, 0), picture2x).cacheKey(),
            SkinPiece(SkinObjectPicture, samePixels, A, QMargins(1, 0, 1, 0)).cacheKey(),
        };
        // QVERIFY2 prints any key that clashes with the reference, naming the failing case.
        for (const QString &other : others)
            QVERIFY2(other != piece.cacheKey(), qPrintable(other));
    }
};

// The tests run without a GUI application, and the moc include is required because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestSkinLooks)
#include "tst_skinlooks.moc"
