#include "app/startup.h"
#include "automation/automationregistry.h"
#include "automation/browserserver.h"
#include "platform/applicationtitle.h"
#include "platform/desktopurlopener.h"
#include "platform/memorytuning.h"
#include "ui/messageboxfailuredisplay.h"
#include "ui/systemclipboard.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char *argv[])
{
    // A chapter save that meets the file-size limit must fail as a write error and keep the
    // old file, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    keepLargeTextBuffersResident();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qinghe-novel"));
    QApplication::setApplicationVersion(QStringLiteral(QINGHE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(QINGHE_APP_ID));
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/qinghe/icons/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // The title names the program's taskbar entry; the window caption is the same text, so
    // Qt adds nothing to it.
    QApplication::setApplicationDisplayName(ApplicationTitle);

    DesktopUrlOpener urlOpener;
    AutomationRegistry registry;
    registerBrowserServer(registry, urlOpener);

    MessageBoxFailureDisplay failures;
    SystemClipboard clipboard;
    TForm1 form(failures, urlOpener, clipboard, StartUp(registry));
    form.show();
    return QApplication::exec();
}
