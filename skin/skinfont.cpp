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
