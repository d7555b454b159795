#pragma once

#include "ui/skinnedcontrol.h"

#include <QMenu>

/** A popup menu drawn from the skin's "menu" object; its font follows UseSkinFont. */
class SkinPopupMenu : public QMenu, public SkinnedControlOf<MenuLook>
{
    Q_OBJECT

public:
    explicit SkinPopupMenu(QWidget *parent = nullptr);
};
