/*
 * Hands an address to xdg-open, found on the search path and started detached. Any failure is
 * thrown as a Failure carrying the reason.
 */
#include "platform/desktopurlopener.h"

#include "failure/failure.h"
#include "platform/systemerror.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

namespace {
const QString openerProgram = QStringLiteral("xdg-open");
}

bool DesktopUrlOpener::isAvailable() const
{
    return !QStandardPaths::findExecutable(openerProgram).isEmpty();
}

void DesktopUrlOpener::open(const QString &url)
{
    const QString program = QStandardPaths::findExecutable(openerProgram);
    // A missing program is reported with the system's text for ENOENT.
    if (program.isEmpty())
        throw Failure(
            QStringLiteral("Cannot start %1: %2").arg(openerProgram, systemErrorText(ENOENT)));
    QProcess process;
    process.setProgram(program);
    process.setArguments({url});
    // The browser gets no access to this program's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw Failure(QStringLiteral("Cannot start %1: %2")
                          .arg(openerProgram, trimSystemText(process.errorString())));
}
