#pragma once

#include "ui/skinnedcontrol.h"

#include <QPushButton>

/**
 * A button drawn like TbsSkinButton that never takes the keyboard focus: Tab skips it, it
 * reacts to no key, and clicking it leaves the focus where it was (usually in the editor,
 * so typing goes on).
 */
class TbsSkinXFormButton : public QPushButton, public SkinnedControlOf<ButtonLook>
{
    Q_OBJECT

public:
    explicit TbsSkinXFormButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};
