/*
 * Draws the pictures of a skin object and cuts them into named pieces, chosen by the recipe name
 * passed to applyRecipe. Each recipe reads what it needs through need() and needMetric(), which
 * throw when a value is missing. It draws all its states side by side into one picture with
 * drawPicture(), which paints it at 1x and 2x, then cuts each state out with cut(), giving slice
 * margins where a piece stretches. Any failure throws std::runtime_error naming the object.
 */
#include "skin/generator/skinrecipes.h"

#include "skin/generator/ricestalk.h"
#include "skin/skinnames.h"
#include "skin/skinobject.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

// The message names the object and the key, so a description without a colour fails the build
// saying which.
QColor need(const SkinObject &object, const QString &key)
{
    if (!object.hasColor(key))
        throw std::runtime_error(
            QStringLiteral("%1: no colour \"%2\"").arg(object.name(), key).toStdString());
    return object.color(key);
}

int needMetric(const SkinObject &object, const QString &key)
{
    if (!object.hasMetric(key))
        throw std::runtime_error(
            QStringLiteral("%1: no metric \"%2\"").arg(object.name(), key).toStdString());
    return object.metric(key);
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Draws a picture of the given logical size twice from the same drawing, given in logical
// pixels: as it is, and at twice the resolution for HiDPI screens, where lines and curves then
// have their own device pixels instead of scaled-up ones. Stores both under key.
void drawPicture(SkinObject &object, const QString &key, const QSize &size,
                 const std::function<void(QPainter &)> &draw)
{
    QImage pictures[2];
    for (const int scale : {1, 2}) {
        QImage image = blank(size.width() * scale, size.height() * scale);
        QPainter painter(&image);
        // Scaling lets one drawing in logical pixels fill the doubled image: a line at y 1.5 lands
        // at device y 3.
        painter.scale(scale, scale);
        draw(painter);
        // The painter must end before the image is copied out.
        painter.end();
        // The 1x image goes to index 0, the 2x image to index 1.
        pictures[scale - 1] = image;
    }
    object.setPicture(key, pictures[0]);
    if (!object.setPicture2x(key, pictures[1]))
        throw std::runtime_error(QStringLiteral("%1: picture \"%2\" at 2x does not fit")
                                     .arg(object.name(), key)
                                     .toStdString());
}

void cut(SkinObject &object, const QString &key, const QString &picture, const QRect &source,
         const QMargins &slice = QMargins())
{
    // A false answer from setPiece ends the build with the piece's name.
    if (!object.setPiece(key, picture, source, slice))
        throw std::runtime_error(
            QStringLiteral("%1: piece \"%2\" does not fit").arg(object.name(), key).toStdString());
}

// --- buttons ---------------------------------------------------------------------------

struct ButtonLook
{
    // The name of the piece cut for this state.
    QString state;
    // The face gradient from top to bottom, its outline, and the line just inside its top edge.
    QColor top, bottom, border, inner;
    // Whether the shadow row below the face is drawn; pressed and disabled looks lie flat.
    bool shadow;
};

void buttonRecipe(SkinObject &object)
{
    // The pieces are sliced, so a 24-pixel strip is enough.
    const int width = 24;
    const int height = needMetric(object, QStringLiteral("height"));
    const int radius = needMetric(object, QStringLiteral("radius"));
    // The margins hold the rounded corner plus the border and shadow: radius 4 gives margins of 6.
    const int slice = radius + 2;
    const QColor shadow = need(object, QStringLiteral("shadow"));
    const QColor highlight = need(object, QStringLiteral("highlight"));
    // Row i of the picture holds looks[i], and the cut loop uses the same index. The disabled look
    // has one colour for both face ends, and its transparent inner line draws nothing.
    const QList<ButtonLook> looks = {
        {QStringLiteral("normal"), need(object, QStringLiteral("faceTop")),
         need(object, QStringLiteral("faceBottom")), need(object, QStringLiteral("border")),
         highlight, true},
        {QStringLiteral("hover"), need(object, QStringLiteral("hoverFaceTop")),
         need(object, QStringLiteral("hoverFaceBottom")),
         need(object, QStringLiteral("hoverBorder")), highlight, true},
        {QStringLiteral("pressed"), need(object, QStringLiteral("pressedFaceTop")),
         need(object, QStringLiteral("pressedFaceBottom")),
         need(object, QStringLiteral("pressedBorder")),
         need(object, QStringLiteral("pressedInner")), false},
        {QStringLiteral("disabled"), need(object, QStringLiteral("disabledFace")),
         need(object, QStringLiteral("disabledFace")),
         need(object, QStringLiteral("disabledBorder")), QColor(Qt::transparent), false},
    };

    const auto draw = [&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < looks.size(); ++i) {
            const ButtonLook &look = looks.at(i);
            // Each state takes one row of height pixels: with height 24, the hover row starts at y
            // 24.
            const double top = i * height;
            // The body leaves the last row for a soft shadow that lifts the button off the panel.
            const QRectF body(0.5, top + 0.5, width - 1.0, height - 2.0);
            if (look.shadow) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(shadow);
                // The shadow is the body moved down one pixel and drawn first, so the face covers
                // all but its lower edge.
                painter.drawRoundedRect(body.translated(0, 1.0), radius, radius);
            }
            QLinearGradient face(0, body.top(), 0, body.bottom());
            face.setColorAt(0, look.top);
            face.setColorAt(1, look.bottom);
            painter.setBrush(face);
            painter.setPen(QPen(look.border, 1.0));
            painter.drawRoundedRect(body, radius, radius);
            // A one-pixel line just inside the top edge: light on a raised face, dark when pressed.
            painter.setPen(QPen(look.inner, 1.0));
            // The line stops short of the corners by the radius so it stays off the rounded ends.
            painter.drawLine(QPointF(radius, top + 1.5), QPointF(width - radius, top + 1.5));
        }
    };
    drawPicture(object, QStringLiteral("states"), QSize(width, height * int(looks.size())), draw);
    // Each row becomes a piece named after its state, with the same slice on all four sides.
    for (int i = 0; i < looks.size(); ++i)
        cut(object, looks.at(i).state, QStringLiteral("states"),
            QRect(0, i * height, width, height), QMargins(slice, slice, slice, slice));
}

// --- panels ----------------------------------------------------------------------------

void panelRecipe(SkinObject &object)
{
    // Drawn at 40 pixels and cut with 12-pixel margins, so the corners, bevel ends and accent band
    // keep their size while the middle stretches.
    const int size = 40;
    const int shadowWidth = needMetric(object, QStringLiteral("shadowWidth"));
    const int accent = needMetric(object, QStringLiteral("accentHeight"));
    const int slice = 12;
    const QColor face = need(object, QStringLiteral("raisedFace"));
    const QColor light = need(object, QStringLiteral("light"));
    const QColor dark = need(object, QStringLiteral("shadow"));
    const QColor border = need(object, QStringLiteral("border"));
    const QColor accentColor = need(object, QStringLiteral("accent"));
    const QColor drop = need(object, QStringLiteral("drop"));

    drawPicture(object, QStringLiteral("raised"), QSize(size, size), [&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        // The card fills the square less the shadow's width: with shadowWidth 4 it is 35 pixels
        // across.
        const QRectF card(0.5, 0.5, size - shadowWidth - 1.0, size - shadowWidth - 1.0);
        // A soft shadow to the lower right, fading out over the shadow's width.
        for (int i = shadowWidth; i >= 1; --i) {
            QColor c = drop;
            // The farthest step is faintest: with shadowWidth 3 the steps at 3, 2 and 1 get 1/4,
            // 2/4 and 3/4 of drop's alpha, drawn far to near so nearer steps cover farther ones.
            // With shadowWidth 0 no step is drawn.
            c.setAlphaF(drop.alphaF() * float(shadowWidth - i + 1) / float(shadowWidth + 1));
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawRoundedRect(card.translated(i, i), 4, 4);
        }
        painter.setBrush(face);
        painter.setPen(QPen(border, 1.0));
        painter.drawRoundedRect(card, 3, 3);
        // The raised bevel: light inside the top and left edges, dark inside bottom and right.
        const QRectF inner = card.adjusted(1, 1, -1, -1);
        painter.setPen(QPen(light, 1.0));
        // The light lines start below the accent band, accent pixels down, so the band covers the
        // top of the bevel.
        painter.drawLine(QPointF(inner.left() + 1, inner.top() + 0.5 + accent),
                         QPointF(inner.right() - 1, inner.top() + 0.5 + accent));
        painter.drawLine(QPointF(inner.left() + 0.5, inner.top() + accent + 1),
                         QPointF(inner.left() + 0.5, inner.bottom() - 1));
        painter.setPen(QPen(dark, 1.0));
        painter.drawLine(QPointF(inner.left() + 1, inner.bottom() - 0.5),
                         QPointF(inner.right() - 1, inner.bottom() - 0.5));
        painter.drawLine(QPointF(inner.right() - 0.5, inner.top() + accent + 1),
                         QPointF(inner.right() - 0.5, inner.bottom() - 1));
        // The accent band across the top marks the panel as the program's own card.
        QPainterPath band;
        // The band is the card's rounded outline clipped to a strip from the top down to the
        // accent height, so its top corners stay round and its lower edge is straight.
        band.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, 0), 3, 3);
        QPainterPath top;
        // With accentHeight 0 the strip ends at y 1, where the band begins, so no band shows.
        top.addRect(QRectF(0, 0, size, card.top() + 0.5 + accent));
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentColor);
        painter.drawPath(band.intersected(top));
    });
    cut(object, QStringLiteral("raised"), QStringLiteral("raised"), QRect(0, 0, size, size),
        QMargins(slice, slice, slice, slice));

    // The emblem is its own picture of emblemSize pixels, cut whole without slice margins.
    const int emblem = needMetric(object, QStringLiteral("emblemSize"));
    const QColor stalk = need(object, QStringLiteral("emblem"));
    drawPicture(object, QStringLiteral("emblem"), QSize(emblem, emblem), [&](QPainter &painter) {
        drawRiceStalk(painter, QRectF(0, 0, emblem, emblem), stalk);
    });
    cut(object, QStringLiteral("emblem"), QStringLiteral("emblem"), QRect(0, 0, emblem, emblem));
}

// --- vertical scroll bar ---------------------------------------------------------------

void fillTrack(QPainter &painter, const QRect &area, const SkinObject &object)
{
    // Every arrow and thumb cell is drawn on the track, which has a one-pixel edge line on its
    // left.
    painter.fillRect(area, need(object, QStringLiteral("track")));
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height()),
                     need(object, QStringLiteral("trackEdge")));
}

void scrollBarRecipe(SkinObject &object)
{
    const int width = needMetric(object, QStringLiteral("width"));
    const int button = needMetric(object, QStringLiteral("buttonLength"));
    const int thumbLength = 24;
    const int thumbWidth = 9;
    // The state names are suffixes of colour keys and piece names, as in arrowHover and upHover.
    const QStringList states = {QStringLiteral("Normal"), QStringLiteral("Hover"),
                                QStringLiteral("Pressed"), QStringLiteral("Disabled")};

    // Arrow buttons: a chevron on the track, with a rounded back while hovered or pressed.
    const auto drawArrows = [&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        for (int s = 0; s < states.size(); ++s) {
            const QString &state = states.at(s);
            for (int d = 0; d < 2; ++d) {
                // Column s holds state s; row 0 holds the up arrow, row 1 the down arrow.
                const QRect area(s * width, d * button, width, button);
                fillTrack(painter, area, object);
                // Normal and disabled buttons show only the chevron on the track.
                if (state == QLatin1String("Hover") || state == QLatin1String("Pressed")) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(need(object, QStringLiteral("button") + state));
                    painter.drawRoundedRect(QRectF(area).adjusted(3, 2, -2, -2), 3, 3);
                }
                const QColor glyph = need(object, QStringLiteral("arrow") + state);
                painter.setPen(QPen(glyph, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
                // Moving the left side in by one skips the track's edge line, so the chevron is
                // centred on the rest of the track.
                const QPointF centre = QRectF(area).adjusted(1, 0, 0, 0).center();
                // A sign of -1 points the chevron up: its middle point lies 1.75 above the centre
                // and its ends 1.75 below.
                const double sign = d == 0 ? -1.0 : 1.0;
                painter.drawPolyline(QList<QPointF>{centre + QPointF(-3.5, -sign * 1.75),
                                                    centre + QPointF(0, sign * 1.75),
                                                    centre + QPointF(3.5, -sign * 1.75)});
            }
        }
    };
    drawPicture(object, QStringLiteral("arrows"), QSize(width * int(states.size()), button * 2),
                drawArrows);
    for (int s = 0; s < states.size(); ++s) {
        cut(object, QStringLiteral("up") + states.at(s), QStringLiteral("arrows"),
            QRect(s * width, 0, width, button));
        cut(object, QStringLiteral("down") + states.at(s), QStringLiteral("arrows"),
            QRect(s * width, button, width, button));
    }

    // Thumbs: a slim rounded bar centred on the track; its ends keep their shape.
    const auto drawThumbs = [&](QPainter &thumbPainter) {
        thumbPainter.setRenderHint(QPainter::Antialiasing);
        // Only Normal, Hover and Pressed thumbs are drawn and cut.
        for (int s = 0; s < 3; ++s) {
            const QRect area(s * width, 0, width, thumbLength);
            fillTrack(thumbPainter, area, object);
            thumbPainter.setPen(Qt::NoPen);
            thumbPainter.setBrush(need(object, QStringLiteral("thumb") + states.at(s)));
            // Centred right of the edge line: with width 15 the bar starts 1 + 2.5 = 3.5 pixels
            // into its cell.
            const double left = area.left() + 1 + (width - 1 - thumbWidth) / 2.0;
            thumbPainter.drawRoundedRect(QRectF(left, 1, thumbWidth, thumbLength - 2),
                                         thumbWidth / 2.0, thumbWidth / 2.0);
        }
    };
    drawPicture(object, QStringLiteral("thumbs"), QSize(width * 3, thumbLength), drawThumbs);
    // The end margins cover the rounded caps, half the width plus 2: 4 + 2 = 6 for a width of 9,
    // so only the straight middle stretches.
    const int end = thumbWidth / 2 + 2;
    for (int s = 0; s < 3; ++s)
        cut(object, QStringLiteral("thumb") + states.at(s), QStringLiteral("thumbs"),
            QRect(s * width, 0, width, thumbLength), QMargins(0, end, 0, end));

    // The grip: three short lines, drawn on the thumb's middle when it is long enough.
    const QColor gripColor = need(object, QStringLiteral("grip"));
    // Three one-pixel lines at y 1, 3 and 5 of a 7-pixel square.
    drawPicture(object, QStringLiteral("grip"), QSize(7, 7), [&](QPainter &painter) {
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRect(1, 1 + 2 * i, 5, 1), gripColor);
    });
    cut(object, QStringLiteral("grip"), QStringLiteral("grip"), QRect(0, 0, 7, 7));
}

// --- caption bar -----------------------------------------------------------------------

void captionRecipe(SkinObject &object)
{
    const int height = needMetric(object, QStringLiteral("height"));
    // Each look is an 8-pixel column, stretched sideways between its 2-pixel margins.
    const int width = 8;
    const QStringList looks = {QStringLiteral("active"), QStringLiteral("inactive")};
    drawPicture(object, QStringLiteral("bars"), QSize(width * 2, height), [&](QPainter &painter) {
        for (int i = 0; i < looks.size(); ++i) {
            const QString &look = looks.at(i);
            // The gradient fills every row but the last, which takes the look's line colour, such
            // as activeLine.
            QLinearGradient face(0, 0, 0, height - 1);
            face.setColorAt(0, need(object, look + QStringLiteral("Top")));
            face.setColorAt(1, need(object, look + QStringLiteral("Bottom")));
            painter.fillRect(QRect(i * width, 0, width, height - 1), face);
            painter.fillRect(QRect(i * width, height - 1, width, 1),
                             need(object, look + QStringLiteral("Line")));
        }
    });
    for (int i = 0; i < looks.size(); ++i)
        cut(object, looks.at(i), QStringLiteral("bars"), QRect(i * width, 0, width, height),
            QMargins(2, 0, 2, 1));
}

// --- caption buttons -------------------------------------------------------------------

void drawCaptionGlyph(QPainter &painter, SkinNames::CaptionButton kind, const QRectF &area,
                      const QColor &color)
{
    using SkinNames::CaptionButton;
    // Flooring the centre puts each glyph on whole pixels, so the half-pixel rectangles below land
    // on pixel centres.
    const QPointF c(std::floor(area.center().x()), std::floor(area.center().y()));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    switch (kind) {
    case CaptionButton::SystemMenu:
        // The system menu shows the bold emblem in a 16-pixel box around the centre.
        drawRiceStalk(painter, QRectF(c.x() - 8, c.y() - 8, 16, 16), color, true);
        break;
    case CaptionButton::Minimize:
        painter.fillRect(QRectF(c.x() - 5, c.y() + 3, 10, 1.5), color);
        break;
    case CaptionButton::Maximize:
        painter.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
        // A 9-pixel frame with its top edge filled two pixels thick.
        painter.fillRect(QRectF(c.x() - 5, c.y() - 5, 10, 2), color);
        break;
    case CaptionButton::Restore:
        // A smaller frame low and left in front, and a polyline of a frame behind it, up and
        // right, ending where the front frame begins.
        painter.drawRect(QRectF(c.x() - 4.5, c.y() - 1.5, 7, 7));
        painter.fillRect(QRectF(c.x() - 5, c.y() - 2, 8, 2), color);
        painter.drawPolyline(
            QList<QPointF>{QPointF(c.x() - 2.5, c.y() - 2.5), QPointF(c.x() - 2.5, c.y() - 4.5),
                           QPointF(c.x() + 4.5, c.y() - 4.5), QPointF(c.x() + 4.5, c.y() + 2.5),
                           QPointF(c.x() + 2.5, c.y() + 2.5)});
        break;
    case CaptionButton::Close:
        // Only the close cross is antialiased; the hint goes off again because the same painter
        // draws the later cells.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(c.x() - 4, c.y() - 4), QPointF(c.x() + 4, c.y() + 4));
        painter.drawLine(QPointF(c.x() + 4, c.y() - 4), QPointF(c.x() - 4, c.y() + 4));
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    }
}

void captionButtonsRecipe(SkinObject &object)
{
    using SkinNames::ButtonState;
    using SkinNames::CaptionButton;
    const int width = needMetric(object, QStringLiteral("width"));
    const int height = needMetric(object, QStringLiteral("height"));
    // The kinds give the rows, and each state takes two columns, one for each look.
    const QList<CaptionButton> kinds = {CaptionButton::SystemMenu, CaptionButton::Minimize,
                                        CaptionButton::Maximize, CaptionButton::Restore,
                                        CaptionButton::Close};
    const QList<ButtonState> states = {ButtonState::Normal, ButtonState::Hover,
                                       ButtonState::Pressed};

    // One row per kind of button, one column per state and look.
    struct Placed
    {
        CaptionButton kind;
        ButtonState state;
        bool active;
        QRect rect;
    };
    QList<Placed> placed;
    // Column s * 2 + a puts active and inactive of one state side by side: with width 30, inactive
    // Hover is column 3, at x 90.
    for (int k = 0; k < kinds.size(); ++k)
        for (int s = 0; s < states.size(); ++s)
            for (int a = 0; a < 2; ++a)
                placed.append({kinds.at(k), states.at(s), a == 0,
                               QRect((s * 2 + a) * width, k * height, width, height)});

    const auto draw = [&](QPainter &painter) {
        for (const Placed &p : placed) {
            const bool close = p.kind == CaptionButton::Close;
            QColor back(Qt::transparent);
            // Normal buttons differ by look only in glyph colour; hover and pressed set both back
            // and glyph, so both looks match then.
            QColor glyph = need(object, p.active ? QStringLiteral("glyphActive")
                                                 : QStringLiteral("glyphInactive"));
            if (p.state == ButtonState::Hover) {
                back = need(object,
                            close ? QStringLiteral("closeHoverBack") : QStringLiteral("hoverBack"));
                glyph = need(object, close ? QStringLiteral("closeGlyphHover")
                                           : QStringLiteral("glyphHover"));
            } else if (p.state == ButtonState::Pressed) {
                back = need(object, close ? QStringLiteral("closePressedBack")
                                          : QStringLiteral("pressedBack"));
                // Pressed buttons share the hover glyph colours.
                glyph = need(object, close ? QStringLiteral("closeGlyphHover")
                                           : QStringLiteral("glyphHover"));
            }
            // A transparent back, as in the normal state, draws nothing behind the glyph.
            if (back.alpha() > 0) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(back);
                painter.drawRoundedRect(QRectF(p.rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                // Antialiasing goes off again so the glyphs drawn next are not blurred.
                painter.setRenderHint(QPainter::Antialiasing, false);
            }
            drawCaptionGlyph(painter, p.kind, p.rect, glyph);
        }
    };
    drawPicture(object, QStringLiteral("buttons"),
                QSize(width * int(states.size()) * 2, height * int(kinds.size())), draw);
    // captionButtonPiece gives each cell's piece name from its kind, state and look.
    for (const Placed &p : placed)
        cut(object, SkinNames::captionButtonPiece(p.kind, p.state, p.active),
            QStringLiteral("buttons"), p.rect);
}

} // namespace

void applyRecipe(const QString &recipe, SkinObject &object)
{
    // Names are matched exactly; any other name ends the build naming the object and the recipe.
    if (recipe == QLatin1String("button"))
        buttonRecipe(object);
    else if (recipe == QLatin1String("panel"))
        panelRecipe(object);
    else if (recipe == QLatin1String("vscrollbar"))
        scrollBarRecipe(object);
    else if (recipe == QLatin1String("caption"))
        captionRecipe(object);
    else if (recipe == QLatin1String("captionbuttons"))
        captionButtonsRecipe(object);
    else
        throw std::runtime_error(
            QStringLiteral("%1: unknown recipe \"%2\"").arg(object.name(), recipe).toStdString());
}
