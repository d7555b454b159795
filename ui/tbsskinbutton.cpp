#include "ui/tbsskinbutton.h"

#include "skin/skinfont.h"
#include "skin/skinnames.h"

#include <QKeyEvent>

TbsSkinButton::TbsSkinButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent),
      SkinnedControlOf(*this, SkinNames::Button, fontWithWindowsHeight(QStringLiteral("Arial"), 14))
{
    setFocusPolicy(Qt::StrongFocus);
    // Enter is handled below; the window has no default button to hand it to.
    setAutoDefault(false);
    applySkin();
}

void TbsSkinButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
