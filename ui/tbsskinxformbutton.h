#pragma once

#include <QPushButton>

/** A button that never takes the keyboard focus: clicking it leaves the focus where it was. */
class TbsSkinXFormButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TbsSkinXFormButton(const QString &caption, QWidget *parent = nullptr);
};
