#pragma once

#include <QString>

class AutomationRegistry;

/**
 * Opens the community website in a browser window: creates the browser's automation object
 * from the registry, makes it visible and tells it to navigate to the address, passed as it
 * stands. The object is dropped before returning; the browser window stays open. Throws Failure
 * when the browser cannot be created or refuses a call, with the automation layer's message.
 */
void OpenCommunitySite(AutomationRegistry &registry, const QString &address);
