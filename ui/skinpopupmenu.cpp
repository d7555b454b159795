#include "ui/skinpopupmenu.h"

#include "skin/skinfont.h"
#include "skin/skinnames.h"

SkinPopupMenu::SkinPopupMenu(QWidget *parent)
    : QMenu(parent),
      SkinnedControlOf(*this, SkinNames::Menu, fontWithWindowsHeight(QStringLiteral("Arial"), 14))
{
    applySkin();
}
