#include "app/startup.h"

#include "app/applicationnames.h"
#include "app/communitysite.h"
#include "app/singleinstance.h"
#include "chapters/chapterfiles.h"
#include "ui/noticetexts.h"
#include "ui/tbsskinmemo.h"
#include "ui/tform1.h"

#include <QGuiApplication>
#include <QIcon>

StartUp::StartUp(AutomationRegistry &registry, SingleInstance &instance)
    : m_registry(registry), m_instance(instance)
{
}

void StartUp::operator()(TForm1 &form) const
{
    const auto bringToFront = [&form] { form.bringToFront(); };
    // A start in a folder that another window edits opens nothing, not even the site.
    if (!m_instance.claim(bringToFront))
        return;
    OpenCommunitySite(m_registry, CommunitySiteHost);
    ensureChapterFolder();
    // On a first start the folder exists only now, and a start that raced this one to it may
    // hold it already: no chapter is opened before the folder is this program's.
    if (!m_instance.claim(bringToFront))
        return;
    form.chapters().OpenFirstChapter();
    form.Memo2->setPlainText(NoticeOneLine);
}

void nameApplication(const QString &version, const QString &desktopFileName,
                     const QList<int> &iconSizes)
{
    QCoreApplication::setApplicationName(QStringLiteral("qinghe-novel"));
    QCoreApplication::setApplicationVersion(version);
    QGuiApplication::setDesktopFileName(desktopFileName);
    QIcon icon;
    for (const int size : iconSizes)
        icon.addFile(QStringLiteral(":/qinghe/icons/%1.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(icon);
    // The title names the program's taskbar entry; the window caption is the same text, so
    // Qt adds nothing to it.
    QGuiApplication::setApplicationDisplayName(ApplicationTitle);
}
