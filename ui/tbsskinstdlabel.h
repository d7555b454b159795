#pragma once

#include "ui/skinnedcontrol.h"

#include <QLabel>

/**
 * A one-line static text on a transparent background, clipped at its width; font and colour
 * come from the skin's "stdlabel" object.
 */
class TbsSkinStdLabel : public QLabel, public SkinnedControlOf<LabelLook>
{
    Q_OBJECT

public:
    explicit TbsSkinStdLabel(const QString &caption, QWidget *parent = nullptr);

protected:
    void applySkin() override;
};
