#pragma once

#include "automation/automationobject.h"

#include <QString>

class AutomationRegistry;
class UrlOpener;

/** The programmatic identifier under which the browser is created. */
inline const QString BrowserProgId = QStringLiteral("InternetExplorer.Application");

/**
 * The browser as an automation object, standing in for a browser with an automation interface
 * of its own: it shows pages through the desktop's web address opener. Members: the property
 * "Visible" (put only) and the method "Navigate" with one argument, the address as a string.
 * Names are matched without regard to case. Dropping the object never closes what was opened.
 */
class BrowserServer : public AutomationObject
{
public:
    /** A browser showing its pages through the opener, which must outlive it. Throws nothing. */
    explicit BrowserServer(UrlOpener &opener);

    /** The number of "Visible" or "Navigate"; throws AutomationError (unknown name) otherwise. */
    int memberId(const QString &name) override;

    /**
     * Puts "Visible" (a Boolean or an integer, non-zero for true) or calls "Navigate". A bare
     * host name is completed to "http://<host>/"; an address with a scheme only gets a missing
     * slash after its host. Throws AutomationError: member not found for a wrong kind of call,
     * invalid number of parameters, type mismatch, the parameter is incorrect for an empty
     * address, and the opener's own message (as the description) when it cannot open the page.
     */
    void invoke(int memberId, InvokeKind kind, QList<DispatchArgument> &args) override;

    /** What "Visible" was last set to; false at first. Throws nothing. */
    bool isVisible() const { return m_visible; }

private:
    void putVisible(const QList<DispatchArgument> &args);
    void navigate(const QList<DispatchArgument> &args);
    void show(const QString &url);

    UrlOpener &m_opener;
    bool m_visible = false;
    QString m_hiddenPage;
};

/**
 * Registers the browser under BrowserProgId. Creating it fails with the code
 * AutomationCode::ServerExecutionFailed when the opener cannot be started at all. The opener
 * must outlive the registry. Throws nothing.
 */
void registerBrowserServer(AutomationRegistry &registry, UrlOpener &opener);
