/*
 * Holds a result code and description. It builds what() once in UTF-8: code 0x80020006 with "x"
 * gives "automation error 80020006: x".
 */
#include "automation/automationerror.h"

#include <utility>

AutomationError::AutomationError(quint32 code, QString description)
    : m_code(code), m_description(std::move(description)),
      m_what(QStringLiteral("automation error %1: %2")
                 .arg(code, 8, 16, QLatin1Char('0'))
                 .arg(m_description)
                 .toUtf8())
{
}
