#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/**
 * A failure of a command, carrying the exact message the writer is shown.
 * Every failure of the program is one of these; the failure display adds nothing but
 * the closing full stop.
 */
class Failure : public std::exception
{
public:
    explicit Failure(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
