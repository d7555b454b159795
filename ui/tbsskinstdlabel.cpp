#include "ui/tbsskinstdlabel.h"

TbsSkinStdLabel::TbsSkinStdLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    setWordWrap(false);
}
