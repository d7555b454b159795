/*
 * Turns error numbers into the texts that messages show: either the C library's own wording with
 * trailing blanks, line breaks and full stops cut off, or a fixed message chosen by the kind of
 * error.
 */
#include "platform/systemerror.h"

#include <cerrno>
#include <cstring>

QString trimSystemText(QString text)
{
    qsizetype end = text.size();
    // Walks back from the end over trailing blanks and full stops only, so "Permission denied.\n"
    // becomes "Permission denied"; a text made only of these ends up empty.
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n') || c == QLatin1Char('.'))
            --end;
        else
            break;
    }
    text.truncate(end);
    return text;
}

QString systemErrorText(int errorNumber)
{
    // strerror_r in its GNU form may return a static string instead of filling the buffer.
    char buffer[256] = {};
    const char *text = strerror_r(errorNumber, buffer, sizeof buffer);
    return trimSystemText(QString::fromLocal8Bit(text));
}

QString ioErrorMessage(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("File not found");
    case ENAMETOOLONG:
        return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("File access denied");
    default:
        // Any other number, such as 28, gives "I/O error 28".
        return QStringLiteral("I/O error %1").arg(errorNumber);
    }
}
