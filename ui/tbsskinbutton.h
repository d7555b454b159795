#pragma once

#include "ui/skinnedcontrol.h"

#include <QPushButton>

/**
 * A command button drawn from the skin's "button" object. A left press shows its pressed look
 * and takes the keyboard focus; releasing over the button clicks it. While it holds the focus,
 * Space (pressed and released) clicks it, and Enter clicks it at once; with Alt held neither
 * does.
 */
class TbsSkinButton : public QPushButton, public SkinnedControlOf<ButtonLook>
{
    Q_OBJECT

public:
    explicit TbsSkinButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};
