#include "failure/filefailures.h"

Failure cannotCreateFile(const QString &path, const QString &reason)
{
    // Filled in one at a time: a path may hold "%2" itself.
    return Failure(QStringLiteral("Cannot create file \"%1\". ").arg(path) + reason);
}

Failure cannotOpenFile(const QString &path, const QString &reason)
{
    return Failure(QStringLiteral("Cannot open file \"%1\". ").arg(path) + reason);
}

Failure streamWriteError()
{
    return Failure(QStringLiteral("Stream write error"));
}

Failure streamReadError()
{
    return Failure(QStringLiteral("Stream read error"));
}
