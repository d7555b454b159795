#pragma once

#include "ui/skinnedcontrol.h"

#include <QFrame>

/**
 * A panel holding other controls, drawn from the skin's "panel" object: a flat panel fills
 * the panel face (with the skin's emblem in free space at its foot), a raised one draws the
 * skin's raised card. No caption is ever drawn. Without the skin it is a plain filled frame.
 */
class TbsSkinPanel : public QFrame, public SkinnedControlOf<PanelLook>
{
    Q_OBJECT

public:
    enum BevelStyle { bvNone, bvRaised };
    Q_ENUM(BevelStyle)

    explicit TbsSkinPanel(QWidget *parent = nullptr);

    BevelStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(BevelStyle style);

protected:
    void applySkin() override;
    void paintEvent(QPaintEvent *event) override;

private:
    BevelStyle m_borderStyle = bvNone;
};
