#include "automation/automationcodes.h"

#include "platform/systemerror.h"

namespace {
struct CodeText
{
    quint32 code;
    const char *text;
};

// The texts Windows gives these codes in English, so that a failure reads the same as there.
// The list covers the codes this layer and its servers produce and a few that any object
// commonly returns; every other code falls back to its number.
constexpr CodeText codeTexts[] = {
    {AutomationCode::NoInterface, "No such interface supported"},
    {AutomationCode::Unspecified, "Unspecified error"},
    {AutomationCode::AccessDenied, "Access is denied."},
    {AutomationCode::OutOfMemory,
     "Not enough memory resources are available to complete this operation."},
    {AutomationCode::InvalidArgument, "The parameter is incorrect."},
    {AutomationCode::MemberNotFound, "Member not found."},
    {AutomationCode::TypeMismatch, "Type mismatch."},
    {AutomationCode::UnknownName, "Unknown name."},
    {AutomationCode::BadParameterCount, "Invalid number of parameters."},
    {AutomationCode::InvalidClassString, "Invalid class string"},
    {AutomationCode::ServerExecutionFailed, "Server execution failed"},
};
} // namespace

QString automationCodeText(quint32 code)
{
    for (const CodeText &entry : codeTexts) {
        if (entry.code == code)
            return trimSystemText(QString::fromLatin1(entry.text));
    }
    return QString();
}

QString automationCodeMessage(quint32 code)
{
    QString text = automationCodeText(code);
    if (!text.isEmpty())
        return text;
    const QString hexCode = QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("OLE error %1").arg(hexCode);
}
