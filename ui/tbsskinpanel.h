#pragma once

#include <QFrame>

/** A plain or raised panel holding other controls. */
class TbsSkinPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TbsSkinPanel(QWidget *parent = nullptr);
};
