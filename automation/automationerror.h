#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/**
 * A refusal reported by an automation object or a class factory: a 32-bit result code and,
 * when the object explains itself, its own description of the error. It never leaves the
 * automation layer; the layer turns it into a Failure with the message the writer sees.
 */
class AutomationError : public std::exception
{
public:
    /** An error with the result code and the object's own description (empty when it gave none). */
    explicit AutomationError(quint32 code, QString description = QString());

    quint32 code() const noexcept { return m_code; }
    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    quint32 m_code;
    QString m_description;
    QByteArray m_what;
};
