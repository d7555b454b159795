#pragma once

#include "automation/automationobject.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

/**
 * The classes that can be created by their programmatic identifier, as the system's class
 * registry knows them. Identifiers are matched without regard to case, as there.
 */
class AutomationRegistry
{
public:
    /** Makes a new instance; throws AutomationError when the server cannot start. */
    using Factory = std::function<std::unique_ptr<AutomationObject>()>;

    /** Registers the factory under the identifier, replacing an earlier one. Throws nothing. */
    void registerClass(const QString &progId, const Factory &factory);

    /**
     * A new instance of the class registered under the identifier. Throws Failure:
     * "Invalid class string" when nothing is registered under it; the text of the factory's
     * result code (or "OLE error %.8X") when the factory refuses.
     */
    std::unique_ptr<AutomationObject> create(const QString &progId) const;

private:
    QHash<QString, Factory> m_factories;
};
