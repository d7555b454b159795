#include "automation/browserserver.h"

#include "automation/automationcodes.h"
#include "automation/automationerror.h"
#include "automation/automationregistry.h"
#include "failure/failure.h"
#include "platform/urlopener.h"

#include <QMetaType>

#include <memory>

namespace {
enum Member {
    VisibleMember = 1,
    NavigateMember = 2,
};

const QString schemeSeparator = QStringLiteral("://");

bool isSchemeCharacter(QChar c, bool first)
{
    if (c.unicode() > 0x7f)
        return false;
    if (c.isLetter())
        return true;
    return !first &&
           (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'));
}

bool startsWithScheme(const QString &address)
{
    const qsizetype separator = address.indexOf(schemeSeparator);
    if (separator <= 0)
        return false;
    for (qsizetype i = 0; i < separator; ++i) {
        if (!isSchemeCharacter(address.at(i), i == 0))
            return false;
    }
    return true;
}

// The opener wants a full address, while callers pass what a user would type into the address
// bar, often a bare host name. Only what is missing is added: a caller's own scheme, path,
// query or fragment is handed on untouched.
QString completeAddress(const QString &address)
{
    QString url = startsWithScheme(address) ? address : QStringLiteral("http://") + address;
    const qsizetype hostStart = url.indexOf(schemeSeparator) + schemeSeparator.size();
    qsizetype hostEnd = hostStart;
    while (hostEnd < url.size() && !QStringLiteral("/?#").contains(url.at(hostEnd)))
        ++hostEnd;
    if (hostEnd == url.size() || url.at(hostEnd) != QLatin1Char('/'))
        url.insert(hostEnd, QLatin1Char('/'));
    return url;
}

bool isBooleanLike(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}
} // namespace

BrowserServer::BrowserServer(UrlOpener &opener) : m_opener(opener) {}

int BrowserServer::memberId(const QString &name)
{
    if (name.compare(QLatin1String("Visible"), Qt::CaseInsensitive) == 0)
        return VisibleMember;
    if (name.compare(QLatin1String("Navigate"), Qt::CaseInsensitive) == 0)
        return NavigateMember;
    throw AutomationError(AutomationCode::UnknownName);
}

void BrowserServer::invoke(int memberId, InvokeKind kind, QList<DispatchArgument> &args)
{
    if (memberId == VisibleMember && kind == InvokeKind::PropertyPut)
        putVisible(args);
    else if (memberId == NavigateMember && kind == InvokeKind::Method)
        navigate(args);
    else
        throw AutomationError(AutomationCode::MemberNotFound);
}

void BrowserServer::putVisible(const QList<DispatchArgument> &args)
{
    if (args.size() != 1)
        throw AutomationError(AutomationCode::BadParameterCount);
    if (!isBooleanLike(args.first().value))
        throw AutomationError(AutomationCode::TypeMismatch);
    m_visible = args.first().value.toBool();
    // A browser cannot show a page without an address, so making it visible opens nothing by
    // itself; it only brings up a page that was navigated to while the browser was hidden.
    if (m_visible && !m_hiddenPage.isEmpty()) {
        const QString url = m_hiddenPage;
        m_hiddenPage.clear();
        show(url);
    }
}

void BrowserServer::navigate(const QList<DispatchArgument> &args)
{
    // The method's optional arguments (flags, target frame, post data, headers) have no
    // meaning for the desktop opener, so this browser takes the address alone.
    if (args.size() != 1)
        throw AutomationError(AutomationCode::BadParameterCount);
    const QVariant &address = args.first().value;
    if (address.metaType().id() != QMetaType::QString)
        throw AutomationError(AutomationCode::TypeMismatch);
    if (address.toString().isEmpty())
        throw AutomationError(AutomationCode::InvalidArgument);

    const QString url = completeAddress(address.toString());
    if (m_visible)
        show(url);
    else
        m_hiddenPage = url;
}

void BrowserServer::show(const QString &url)
{
    try {
        m_opener.open(url);
    } catch (const Failure &failure) {
        // The opener's message is the most precise account of what went wrong; passing it as
        // the description lets the caller show it as it stands.
        throw AutomationError(AutomationCode::Unspecified, failure.message());
    }
}

void registerBrowserServer(AutomationRegistry &registry, UrlOpener &opener)
{
    registry.registerClass(BrowserProgId, [&opener]() -> std::unique_ptr<AutomationObject> {
        // Checked at each creation, as a browser's server is started anew for each object:
        // an opener installed meanwhile is found.
        if (!opener.isAvailable())
            throw AutomationError(AutomationCode::ServerExecutionFailed);
        return std::make_unique<BrowserServer>(opener);
    });
}
