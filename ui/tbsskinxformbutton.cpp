#include "ui/tbsskinxformbutton.h"

#include "skin/skinfont.h"
#include "skin/skinnames.h"

#include <QKeyEvent>

TbsSkinXFormButton::TbsSkinXFormButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent),
      SkinnedControlOf(*this, SkinNames::Button, fontWithWindowsHeight(QStringLiteral("Arial"), 14))
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    applySkin();
}

// Even a key sent to it directly passes it by: it never clicks from the keyboard.
void TbsSkinXFormButton::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void TbsSkinXFormButton::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}
