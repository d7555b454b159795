#pragma once

#include "automation/dispatchargument.h"

#include <QList>
#include <QString>

/** How a member is invoked. */
enum class InvokeKind {
    PropertyPut,
    Method,
};

/**
 * An object driven by late binding: a caller knows its members only by name, asks for a member's
 * number and then invokes it with positional arguments. Every refusal is an AutomationError.
 */
class AutomationObject
{
public:
    AutomationObject() = default;
    AutomationObject(const AutomationObject &) = delete;
    AutomationObject &operator=(const AutomationObject &) = delete;
    virtual ~AutomationObject() = default;

    /**
     * The number of the member with the name. Throws AutomationError, with the code
     * AutomationCode::UnknownName when the object has no such member.
     */
    virtual int memberId(const QString &name) = 0;

    /**
     * Invokes the member as a property put (one argument, the new value) or as a method call.
     * The callee may change the value of a by-reference argument in place. Throws
     * AutomationError, with the object's own description of the error when it has one.
     */
    virtual void invoke(int memberId, InvokeKind kind, QList<DispatchArgument> &args) = 0;
};
