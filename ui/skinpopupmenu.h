#pragma once

#include "ui/skinnedcontrol.h"

#include <QMenu>

/**
 * A popup menu drawn from the skin's "menu" object; its font follows UseSkinFont. Every menu
 * the program shows is one of these (the editor's context menu, the frame's system menu), so
 * the skin's menu is drawn one way.
 */
class SkinPopupMenu : public QMenu, public SkinnedControlOf<MenuLook>
{
    Q_OBJECT

public:
    /**
     * A menu belonging to `owner`: with skin data it is drawn from the data's "menu" object
     * through the owner's style, as the owner itself is drawn; without, in the plain look.
     */
    SkinPopupMenu(QWidget &owner, TbsSkinData *skinData);
};
