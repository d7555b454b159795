#pragma once

#include "automation/automationcodes.h"
#include "automation/automationerror.h"
#include "automation/automationobject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

// One invocation as the fake received it, arguments copied before the fake changed any.
struct RecordedCall
{
    QString member;
    InvokeKind kind;
    QList<DispatchArgument> args;
};

// What a FakeAutomationObject does and what it saw. It is owned by the test, so it outlives
// objects handed to and dropped by the code under test.
struct FakeScript
{
    QStringList members;                           // known names; a member's number is index + 1
    QHash<QString, quint32> lookupFailures;        // name -> code thrown by the lookup
    std::map<QString, AutomationError> callErrors; // name -> error thrown by the invocation
    QHash<QString, QVariant> byReferenceRewrites;  // name -> new value for its first argument

    QStringList events; // "lookup <name>", "invoke <name>", "destroyed", in order
    QList<RecordedCall> calls;
    int destroyed = 0;
};

// An automation object that does what its script says and logs everything it is asked.
class FakeAutomationObject : public AutomationObject
{
public:
    explicit FakeAutomationObject(FakeScript &script) : m_script(script) {}
    ~FakeAutomationObject() override
    {
        ++m_script.destroyed;
        m_script.events.append(QStringLiteral("destroyed"));
    }

    int memberId(const QString &name) override
    {
        m_script.events.append(QStringLiteral("lookup ") + name);
        const auto failure = m_script.lookupFailures.constFind(name);
        if (failure != m_script.lookupFailures.constEnd())
            throw AutomationError(*failure);
        const qsizetype index = m_script.members.indexOf(name);
        if (index < 0)
            throw AutomationError(AutomationCode::UnknownName);
        return int(index) + 1;
    }

    void invoke(int memberId, InvokeKind kind, QList<DispatchArgument> &args) override
    {
        const QString name = m_script.members.value(memberId - 1);
        m_script.events.append(QStringLiteral("invoke ") + name);
        m_script.calls.append({name, kind, args});
        const auto error = m_script.callErrors.find(name);
        if (error != m_script.callErrors.end())
            throw error->second;
        const auto rewrite = m_script.byReferenceRewrites.constFind(name);
        if (rewrite != m_script.byReferenceRewrites.constEnd() && !args.isEmpty() &&
            args.first().byReference)
            args.first().value = *rewrite;
    }

private:
    FakeScript &m_script;
};
