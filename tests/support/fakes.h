#pragma once

#include "failure/failure.h"
#include "failure/failuredisplay.h"
#include "platform/urlopener.h"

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

// Records the addresses it was asked to open instead of starting a browser; with a failure
// message set, each open is recorded and then fails with that message.
class FakeUrlOpener : public UrlOpener
{
public:
    bool available = true;
    QString failure;
    QStringList opened;
    bool isAvailable() const override { return available; }
    void open(const QString &url) override
    {
        opened << url;
        if (!failure.isEmpty())
            throw Failure(failure);
    }
};
