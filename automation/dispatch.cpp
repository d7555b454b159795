/*
 * Turns calls by member name into a lookup and then an invocation on an automation object. Every
 * AutomationError either step raises becomes a Failure with a message for the writer.
 */
#include "automation/dispatch.h"

#include "automation/automationcodes.h"
#include "automation/automationerror.h"
#include "failure/failure.h"
#include "platform/systemerror.h"

namespace {
int lookUpMember(AutomationObject &object, const QString &name)
{
    try {
        return object.memberId(name);
    } catch (const AutomationError &error) {
        // Only an unknown name gets a message that names the member. Any other lookup refusal
        // shows its code's text.
        if (error.code() == AutomationCode::UnknownName)
            throw Failure(
                QStringLiteral("Method '%1' not supported by automation object").arg(name));
        throw Failure(automationCodeMessage(error.code()));
    }
}

QString callFailureMessage(const AutomationError &error)
{
    // A description that is nothing but blanks and full stops says nothing; the code's text
    // then serves better than an empty message box.
    QString description = trimSystemText(error.description());
    if (!description.isEmpty())
        return description;
    return automationCodeMessage(error.code());
}

void invokeByName(AutomationObject &object, const QString &name, InvokeKind kind,
                  QList<DispatchArgument> &args)
{
    // The lookup is outside the try, so its Failure passes on unchanged. Only refusals from invoke
    // are mapped below.
    const int id = lookUpMember(object, name);
    try {
        object.invoke(id, kind, args);
    } catch (const AutomationError &error) {
        throw Failure(callFailureMessage(error));
    }
}
} // namespace

void putProperty(AutomationObject &object, const QString &name, const QVariant &value)
{
    // A property put always carries exactly one argument, the new value, passed by value.
    QList<DispatchArgument> args{DispatchArgument::passedByValue(value)};
    invokeByName(object, name, InvokeKind::PropertyPut, args);
}

void callMethod(AutomationObject &object, const QString &name, QList<DispatchArgument> &args)
{
    // The caller's list is passed on as it stands, so a by-reference value the callee rewrites is
    // seen by the caller afterwards.
    invokeByName(object, name, InvokeKind::Method, args);
}
