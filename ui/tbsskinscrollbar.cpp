#include "ui/tbsskinscrollbar.h"

TbsSkinScrollBar::TbsSkinScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setRange(0, 0);
    setSingleStep(1);
    setPageStep(1);
    setEnabled(false);
}
