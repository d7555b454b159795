#include "ui/tbsskinxformbutton.h"

TbsSkinXFormButton::TbsSkinXFormButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
}
