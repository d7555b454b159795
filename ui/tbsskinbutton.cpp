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

namespace {

// Alt with a key is a request to the window (Alt+F4, a window manager's keys), never a click.
bool altWithClickKey(const QKeyEvent *event)
{
    const int key = event->key();
    const bool clickKey = key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return ||
                          key == Qt::Key_Enter;
    return clickKey && (event->modifiers() & Qt::AltModifier);
}

} // namespace

void TbsSkinButton::keyPressEvent(QKeyEvent *event)
{
    if (altWithClickKey(event)) {
        event->ignore();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TbsSkinButton::keyReleaseEvent(QKeyEvent *event)
{
    // Alt pressed while Space was held: the button comes back up without a click.
    if (altWithClickKey(event)) {
        if (!event->isAutoRepeat())
            setDown(false);
        event->ignore();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}
