/*
 * Sets up the skinned vertical scroll bar as empty and disabled, with one-unit steps, then applies
 * its skin's looks.
 */
#include "ui/tbsskinscrollbar.h"

#include "skin/skinfont.h"
#include "skin/skinnames.h"

TbsSkinScrollBar::TbsSkinScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent),
      SkinnedControlOf(*this, SkinNames::VScrollBar,
                       fontWithWindowsHeight(QStringLiteral("Arial"), 14))
{
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    // An empty range leaves nothing to scroll until one is set.
    setRange(0, 0);
    setValue(0);
    setSingleStep(1);
    setPageStep(1);
    setEnabled(false);
    applySkin();
}
