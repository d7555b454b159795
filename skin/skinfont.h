#pragma once

#include <QFont>
#include <QString>

/** The family that draws Chinese wherever a skin's own family lacks the glyphs. */
inline const QString CjkFallbackFamily = QStringLiteral("WenQuanYi Micro Hei");

/** The typeface of a skin object: family, size in pixels, weight. */
struct SkinFont
{
    QString family;
    int pixelSize = 0;
    bool bold = false;

    /** The font to draw with: the object's family first, the CJK family behind it. */
    QFont toFont() const;

    bool operator==(const SkinFont &other) const
    {
        return family == other.family && pixelSize == other.pixelSize && bold == other.bold;
    }
    bool operator!=(const SkinFont &other) const { return !(*this == other); }
};

/** A font of the family and pixel size with the CJK family behind it, so Chinese renders. */
QFont fontWithCjkFallback(const QString &family, int pixelSize, bool bold = false);

/**
 * A font given by a classic Windows font height, with the CJK family behind it: a negative
 * height is the character height in pixels, a positive one the cell height (character plus
 * internal leading), taken as 1.15 em as in Arial.
 */
QFont fontWithWindowsHeight(const QString &family, int height);
