#pragma once

#include <QString>

/** Hands a web address to whatever the desktop opens web addresses with. */
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    /** True when an opener can be started at all. */
    virtual bool isAvailable() const = 0;

    /** Starts the opener on the address without waiting for it; throws Failure when it can't. */
    virtual void open(const QString &url) = 0;
};
