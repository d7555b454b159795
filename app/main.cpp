#include "app/applicationnames.h"
#include "app/commandline.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "automation/automationregistry.h"
#include "automation/browserserver.h"
#include "chapters/chapterfiles.h"
#include "platform/dbusinstancechannel.h"
#include "platform/desktopurlopener.h"
#include "platform/filesizelimit.h"
#include "platform/memorytuning.h"
#include "platform/sessionplatform.h"
#include "platform/x11clipboardownercheck.h"
#include "ui/messageboxfailuredisplay.h"
#include "ui/systemclipboard.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <sysexits.h>
#include <vector>

namespace {

// The exit status when a chapter's newest save could not be written to the disk (sysexits.h:
// an error doing I/O on a file).
constexpr int SaveNotOnDiskStatus = EX_IOERR;

} // namespace

int main(int argc, char *argv[])
{
    // Answered before Qt starts: without a display, and without opening the site or a chapter.
    if (const std::optional<std::string> reply = commandLineReply(argc, argv, QINGHE_VERSION)) {
        const bool written = std::fputs(reply->c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
        return written ? 0 : 1;
    }
    // Taken before anything reaches a chapter. Every chapter path starts from this absolute
    // path, so each save looks its way up through the mounts afresh: a USB stick or network
    // share that went away and came back at the same place is written again, where a path
    // relative to the current directory would go on meeting the dead mount. A working folder
    // that is renamed while the program runs is no longer followed.
    setWorkingFolder(QDir::currentPath());
    failWritesBeyondFileSizeLimit();
    keepLargeTextBuffersResident();

    // In a Wayland session the window runs through XWayland where there is one: a Wayland
    // compositor lets no client place its own window, and the frame places, snaps and rolls up
    // its window itself. A platform given on the command line (-platform) still wins.
    const std::optional<QByteArray> platform = chooseQtPlatform(SessionEnvironment::current());
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
    // Qt sees only the choice of platform and display; its other options would change the
    // window. Both live as long as the application, which keeps them.
    std::vector<char *> qtArgv = qtArguments(argc, argv);
    int qtArgc = int(qtArgv.size()) - 1;
    QApplication application(qtArgc, qtArgv.data());
    // Programs started from here (the browser) choose for themselves, as the session would.
    if (platform)
        qunsetenv("QT_QPA_PLATFORM");
    nameApplication(QStringLiteral(QINGHE_VERSION), QStringLiteral(QINGHE_APP_ID),
                    {QINGHE_ICON_SIZES});

    DesktopUrlOpener urlOpener;
    AutomationRegistry registry;
    registerBrowserServer(registry, urlOpener);

    MessageBoxFailureDisplay failures(ApplicationTitle);
    // Only an X11 clipboard's holder can be asked before its text is read. Under Wayland
    // there is no such question: Qt waits a second at most for a holder that does not hand its
    // text over, and then reads the clipboard as empty.
    X11ClipboardOwnerCheck x11Owner;
    SystemClipboard clipboard(QGuiApplication::platformName() == QLatin1String("xcb") ? &x11Owner
                                                                                      : nullptr);
    // Outlives the window: the chapter folder stays this program's until nothing edits it.
    DBusInstanceChannel instanceChannel(QStringLiteral(QINGHE_APP_ID));
    SingleInstance instance(instanceChannel, chapterFolderPath());
    TForm1 form(ApplicationWindowNames, failures, urlOpener, clipboard,
                StartUp(registry, instance));
    // Another window edits these chapters: it has come to the front, or the box said why not.
    if (instance.yielded())
        return instance.handedOver() ? 0 : 1;
    form.show();
    const int status = QApplication::exec();
    // A chapter's newest save is not on the disk (the window has said so): whoever started
    // the program, a script or a session, hears of it too.
    return form.allSavesDurable() ? status : SaveNotOnDiskStatus;
}
