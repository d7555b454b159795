#pragma once

#include <QString>

#include <functional>

class QFontMetrics;

/** Measures the width of a text in pixels, as QFontMetrics::horizontalAdvance does. */
using TextWidth = std::function<int(const QString &)>;

/**
 * The caption as it fits in `width` pixels: whole when it fits, otherwise cut from its end,
 * one character at a time (a surrogate pair counts as one), until what is left followed by
 * "..." fits. When nothing is left, "..." alone is the answer even if it is wider than
 * `width`. Throws nothing.
 */
QString elideCaption(const QString &caption, int width, const TextWidth &measure);

/** The same, measured with a font's metrics. Throws nothing. */
QString elideCaption(const QString &caption, int width, const QFontMetrics &metrics);
