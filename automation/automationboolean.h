#pragma once

#include <QVariant>

// The automation Boolean is a 16-bit integer; true has all bits set, so that a bitwise NOT of
// true gives false. Servers written for it may test for exactly this value.
inline constexpr qint16 AutomationTrue = -1;
inline constexpr qint16 AutomationFalse = 0;

/** The automation Boolean for the value, held as a 16-bit integer. Throws nothing. */
inline QVariant automationBoolean(bool value)
{
    return QVariant::fromValue<qint16>(value ? AutomationTrue : AutomationFalse);
}
