#pragma once

#include <QLabel>

/** A one-line static text, clipped at its width. */
class TbsSkinStdLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TbsSkinStdLabel(const QString &caption, QWidget *parent = nullptr);
};
