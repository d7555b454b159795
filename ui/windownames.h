#pragma once

#include <QString>

/**
 * How the window names the program, as the program gives it: the caption, which the About
 * panel shows as its title too, and the community site the About panel's link shows by its
 * host and opens by its address.
 */
struct WindowNames
{
    QString title;
    QString siteHost;
    QString siteUrl;
};
