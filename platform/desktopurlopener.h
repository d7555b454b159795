#pragma once

#include "platform/urlopener.h"

/**
 * Opens addresses with the desktop's xdg-open, started detached so that the caller never
 * waits for the browser (xdg-open itself may run until the browser window is closed).
 */
class DesktopUrlOpener : public UrlOpener
{
public:
    bool isAvailable() const override;
    void open(const QString &url) override;
};
