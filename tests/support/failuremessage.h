#pragma once

#include "failure/failure.h"

#include <QString>

#include <functional>

// What messageOf() gives for work that ends normally.
inline const QString NoFailure = QStringLiteral("<no failure>");

// The message of the failure the work ends with, or NoFailure when it ends normally: a test
// compares it with the exact message the writer would be shown.
inline QString messageOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Failure &failure) {
        return failure.message();
    }
    return NoFailure;
}
