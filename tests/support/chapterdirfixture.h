#pragma once

#include "chapters/chapterfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

// Gives each test a fresh, empty working directory, fixed as the chapters' working folder as
// the program fixes its own at start, and restores the old ones afterwards.
class ChapterDirFixture
{
public:
    void enter(bool withChapterFolder = true)
    {
        m_previous = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_dir->path());
        setWorkingFolder(QDir::currentPath());
        if (withChapterFolder)
            QDir().mkdir(QStringLiteral("novel"));
    }
    void leave()
    {
        QDir::setCurrent(m_previous);
        setWorkingFolder(QString());
        m_dir.reset();
    }
    QString path() const { return m_dir->path(); }

    static QByteArray read(const QString &relativePath)
    {
        QFile file(relativePath);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return file.readAll();
    }
    /**
     * Each entry of a folder, hidden ones too, with its modification time and bytes: equal
     * before and after, nothing in the folder changed. The chapter files are left out when
     * asked (the program's own saves change them).
     */
    static QStringList entriesState(const QString &folder, bool withoutChapterFiles = false)
    {
        QStringList state;
        const QDir dir(folder);
        for (const QString &name :
             dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                           QDir::Name)) {
            if (withoutChapterFiles && name.size() == 6 && name.endsWith(QLatin1String(".chr")))
                continue;
            struct stat info = {};
            ::lstat(QFile::encodeName(dir.filePath(name)).constData(), &info);
            state << QStringLiteral("%1 %2.%3 %4")
                         .arg(name)
                         .arg(qint64(info.st_mtim.tv_sec))
                         .arg(qint64(info.st_mtim.tv_nsec))
                         .arg(QString::fromLatin1(read(dir.filePath(name)).toHex()));
        }
        return state;
    }
    static void write(const QString &relativePath, const QByteArray &bytes)
    {
        QFile file(relativePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture file");
        file.write(bytes);
    }

private:
    QString m_previous;
    std::unique_ptr<QTemporaryDir> m_dir;
};
