#include "ui/announcer.h"

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One pixel in the window's corner, under every other control: nothing to see or hit.
    setGeometry(0, 0, 1, 1);
    hide();
}

void Announcer::announce(const QString &heading, const QString &details)
{
    // A reader reads a notification out as it appears: the last one goes first.
    hide();
    setAccessibleName(heading);
    setAccessibleDescription(details);
    lower();
    show();
}
