#include "ui/tbsskinpanel.h"

TbsSkinPanel::TbsSkinPanel(QWidget *parent) : QFrame(parent)
{
    setFocusPolicy(Qt::NoFocus);
}
