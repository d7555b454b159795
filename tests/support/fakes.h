#pragma once

#include "platform/failure.h"
#include "platform/urlopener.h"
#include "platform/failuredisplay.h"

#include <QStringList>

#include <functional>

// Records what the failure display was asked to show; can run something while "the box is open".
class FakeFailureDisplay : public FailureDisplay
{
public:
    QStringList shown;
    std::function<void()> whileShown;
    void showFailure(const QString &message) override
    {
        shown << message;
        if (whileShown)
            whileShown();
    }
};

// Records the addresses it was asked to open instead of starting a browser.
class FakeUrlOpener : public UrlOpener
{
public:
    bool available = true;
    bool failOnOpen = false;
    QStringList opened;
    bool isAvailable() const override { return available; }
    void open(const QString &url) override
    {
        if (failOnOpen)
            throw Failure(QStringLiteral("Cannot start xdg-open: No such file or directory"));
        opened << url;
    }
};
