#include "ui/skinpopupmenu.h"

#include "skin/plainpalette.h"
#include "skin/skinfont.h"
#include "skin/skinnames.h"

SkinPopupMenu::SkinPopupMenu(QWidget &owner, TbsSkinData *skinData)
    : QMenu(&owner),
      SkinnedControlOf(*this, SkinNames::Menu, fontWithWindowsHeight(QStringLiteral("Arial"), 14))
{
    // A menu is a window of its own and inherits no colours from its owner.
    setPalette(plainPalette());
    if (skinData) {
        setStyle(owner.style());
        setSkinData(skinData);
    } else {
        applySkin();
    }
}
