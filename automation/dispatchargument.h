#pragma once

#include <QVariant>

#include <utility>

/**
 * One positional argument of an automation call. A by-reference argument is the caller's own
 * storage: the callee may replace its value, and the caller sees the new value afterwards.
 */
struct DispatchArgument
{
    QVariant value;
    bool byReference = false;

    /** An argument the callee only reads. */
    static DispatchArgument passedByValue(QVariant value) { return {std::move(value), false}; }

    /** An argument the callee may change. */
    static DispatchArgument passedByReference(QVariant value) { return {std::move(value), true}; }
};
