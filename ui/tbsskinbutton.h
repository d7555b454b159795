#pragma once

#include <QPushButton>

/** A command button that takes the keyboard focus when pressed and clicks on Space and Enter. */
class TbsSkinButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TbsSkinButton(const QString &caption, QWidget *parent = nullptr);
};
