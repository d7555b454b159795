#pragma once

#include "ui/skinnedcontrol.h"

#include <QScrollBar>

/**
 * The editor's vertical scroll bar, drawn from the skin's "vscrollbar" object. It never takes
 * the focus and has no menu of its own; the editor keeps it in step (TbsSkinMemo::setVScrollBar).
 * An arrow click and a click in the track both move one line.
 */
class TbsSkinScrollBar : public QScrollBar, public SkinnedControlOf<ScrollBarLook>
{
    Q_OBJECT

public:
    explicit TbsSkinScrollBar(QWidget *parent = nullptr);

    int SmallChange() const { return singleStep(); }
    int LargeChange() const { return pageStep(); }
};
