#include "ui/tbsskinbutton.h"

TbsSkinButton::TbsSkinButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}
