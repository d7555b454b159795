#include "ui/fixedlook.h"

#include "skin/plainpalette.h"
#include "skin/skinfont.h"

#include <QList>
#include <QStyleFactory>
#include <QWidget>

std::unique_ptr<QStyle> giveFixedLook(QWidget &window)
{
    // A window of its own inherits nothing from the main window: without these, a dark
    // desktop theme would give it dark text boxes and the theme's font.
    window.setPalette(plainPalette());
    window.setFont(fontWithWindowsHeight(QStringLiteral("Arial"), 14));
    // Fusion draws the same under every desktop, from the palette alone; a desktop's own style
    // may paint colours of its theme over it.
    std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!style)
        return style;
    window.setStyle(style.get());
    const QList<QWidget *> controls = window.findChildren<QWidget *>();
    for (QWidget *control : controls)
        control->setStyle(style.get());
    return style;
}
