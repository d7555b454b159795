#pragma once

#include "frame/framelayout.h"

#include <QColor>

class QPainter;
class QRect;

/** The colours of a caption button drawn without the skin's picture for it. */
struct CaptionButtonColors
{
    /** The face, as the button's state wants it (at rest, under the pointer, pressed). */
    QColor face;
    /** The one-pixel line round the button. */
    QColor edge;
    /** The glyph, as the window's activation wants it. */
    QColor glyph;
};

/**
 * Draws one button's glyph into `area`, the part of the button inside its margins, in the
 * glyph colour on the face colour. The painter comes without antialiasing. Throws nothing.
 */
using PlainCaptionGlyph = void (*)(QPainter &painter, const QRect &area,
                                   const CaptionButtonColors &colors);

/** A small window: an outline with its own caption bar. */
void drawSystemMenuGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors);
/** A bar at the foot. */
void drawMinimizeGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors);
/** A window with its caption bar. */
void drawMaximizeGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors);
/** Two overlapping windows, the front one at the lower left. */
void drawRestoreGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors);
/** A cross from corner to corner, antialiased. */
void drawCloseGlyph(QPainter &painter, const QRect &area, const CaptionButtonColors &colors);

/**
 * Draws a caption button plainly in `rect`: its face inside a one-pixel edge, and on it the
 * button's glyph (CaptionButtons gives it): a small window with its caption bar for the system
 * menu, a bar at the foot for minimize, a window for maximize (two overlapping ones when
 * `restore`, the button then restoring), a cross for close. The painter's state is as it was
 * afterwards. Throws nothing.
 */
void drawPlainCaptionButton(QPainter &painter, const QRect &rect, FrameButton button, bool restore,
                            const CaptionButtonColors &colors);
