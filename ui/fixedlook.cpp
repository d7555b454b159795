#include "ui/fixedlook.h"

#include "skin/plainpalette.h"
#include "skin/skinfont.h"

#include <QList>
#include <QStyleFactory>
#include <QWidget>

FixedLook::~FixedLook()
{
    qDeleteAll(m_window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

void FixedLook::apply()
{
    // A window of its own inherits nothing from the main window: without these, a dark
    // desktop theme would give it dark text boxes and the theme's font.
    m_window.setPalette(plainPalette());
    m_window.setFont(fontWithWindowsHeight(QStringLiteral("Arial"), 14));
    // Fusion draws the same under every desktop, from the palette alone; a desktop's own style
    // may paint colours of its theme over it.
    m_style.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!m_style)
        return;
    m_window.setStyle(m_style.get());
    const QList<QWidget *> controls = m_window.findChildren<QWidget *>();
    for (QWidget *control : controls)
        control->setStyle(m_style.get());
}
