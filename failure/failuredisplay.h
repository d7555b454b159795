#pragma once

#include <QString>

/** Where failures are shown to the writer. */
class FailureDisplay
{
public:
    virtual ~FailureDisplay() = default;

    /** Shows the failure's message; returns when the writer has acknowledged it. */
    virtual void showFailure(const QString &message) = 0;
};

/**
 * The text the failure box shows: the message, with a full stop appended when its last
 * character sorts after "." (a letter, a digit, a Chinese character).
 */
QString failureDisplayText(const QString &message);
