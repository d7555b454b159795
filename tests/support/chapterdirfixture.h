#pragma once

#include "chapters/chapterfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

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
