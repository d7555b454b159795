/*
 * Builds QFonts whose family list puts the requested family first and the CJK fallback family
 * behind it, so Chinese text still renders.
 */
#include "skin/skinfont.h"

#include <QStringList>

QFont SkinFont::toFont() const
{
    return fontWithCjkFallback(family, pixelSize, bold);
}

QFont fontWithCjkFallback(const QString &family, int pixelSize, bool bold)
{
    QFont font;
    QStringList families{family};
    if (family != CjkFallbackFamily)
        families << CjkFallbackFamily;
    font.setFamilies(families);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont fontWithWindowsHeight(const QString &family, int height)
{
    // Arial's ascent plus descent is 2355 units of its 2048-unit em.
    const int pixelSize =
        height < 0 ? -height : int((qint64(height) * 2 * 2048 + 2355) / (qint64(2) * 2355));
    return fontWithCjkFallback(family, pixelSize);
}
