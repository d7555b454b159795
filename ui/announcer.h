#pragma once

#include <QString>
#include <QWidget>

/**
 * What a screen reader reads out while the focus stays where it is: a notification that
 * appears, with a heading and its details, each time announce() is called (a panel shown
 * beside the focus, the chapter now in the editor). It paints nothing and takes no input or
 * focus; only assistive technology sees it. It stays shown until the next announcement, so a
 * reader that looks again finds the last one.
 */
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent = nullptr);

    /** Has the heading read out, then the details (none when empty). Throws nothing. */
    void announce(const QString &heading, const QString &details = QString());
};
