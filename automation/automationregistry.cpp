#include "automation/automationregistry.h"

#include "automation/automationcodes.h"
#include "automation/automationerror.h"
#include "failure/failure.h"

#include <utility>

void AutomationRegistry::registerClass(const QString &progId, const Factory &factory)
{
    m_factories.insert(progId.toCaseFolded(), factory);
}

std::unique_ptr<AutomationObject> AutomationRegistry::create(const QString &progId) const
{
    const auto found = m_factories.constFind(progId.toCaseFolded());
    if (found == m_factories.constEnd())
        throw Failure(automationCodeMessage(AutomationCode::InvalidClassString));

    std::unique_ptr<AutomationObject> object;
    try {
        object = (*found)();
    } catch (const AutomationError &error) {
        // A class that cannot be created is known only by its code; a description the server
        // may have attached is not part of what creation reports.
        throw Failure(automationCodeMessage(error.code()));
    }
    // A factory that hands back nothing offers no automation interface at all.
    if (!object)
        throw Failure(automationCodeMessage(AutomationCode::NoInterface));
    return object;
}
