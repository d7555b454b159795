#include "app/communitysite.h"

#include "automation/automationboolean.h"
#include "automation/automationregistry.h"
#include "automation/browserserver.h"
#include "automation/dispatch.h"

#include <QList>

#include <memory>

void OpenCommunitySite(AutomationRegistry &registry, const QString &address)
{
    // The browser receives the address by reference and may rewrite it; it gets a private copy
    // so that the caller's text never changes. The argument list holds that copy and, like the
    // object, is released on every way out of this function.
    QList<DispatchArgument> navigateArgs{DispatchArgument::passedByReference(QVariant(address))};

    const std::unique_ptr<AutomationObject> browser = registry.create(BrowserProgId);
    putProperty(*browser, QStringLiteral("Visible"), automationBoolean(true));
    callMethod(*browser, QStringLiteral("Navigate"), navigateArgs);
}
