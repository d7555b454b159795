#pragma once

#include <QScrollBar>

/** The editor's vertical scroll bar, kept in step by the editor; never takes the focus. */
class TbsSkinScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit TbsSkinScrollBar(QWidget *parent = nullptr);
};
