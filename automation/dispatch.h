#pragma once

#include "automation/automationobject.h"

#include <QList>
#include <QString>
#include <QVariant>

// Late-bound calls: each looks its member up by name just before the call, so nothing about an
// object is remembered between two calls. Every refusal leaves as a Failure whose message is:
//  - "Method '<name>' not supported by automation object" when the object has no such member;
//  - the object's own description of a failed call, without trailing blanks, line breaks and
//    full stops, when it gave one;
//  - otherwise the text of the result code, or "OLE error %.8X" when the code has no text.

/**
 * Sets the property with the name to the value, passed by value. Throws Failure as above.
 */
void putProperty(AutomationObject &object, const QString &name, const QVariant &value);

/**
 * Calls the method with the name. By-reference arguments that the object changes are changed
 * in args. Throws Failure as above.
 */
void callMethod(AutomationObject &object, const QString &name, QList<DispatchArgument> &args);
