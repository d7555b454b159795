#include "ui/skinpopupmenu.h"

#include "skin/skinfont.h"
#include "skin/skinnames.h"

SkinPopupMenu::SkinPopupMenu(QWidget &owner, TbsSkinData *skinData)
    : QMenu(&owner),
      SkinnedControlOf(*this, SkinNames::Menu, fontWithWindowsHeight(QStringLiteral("Arial"), 14))
{
    if (skinData) {
        setStyle(owner.style());
        setSkinData(skinData);
    } else {
        applySkin();
    }
}
