#include "platform/folderwatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestFolderWatcher : public QObject
{
    Q_OBJECT

private:
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private Q_SLOTS:
    // What another program may do to a chapter file, each told by the entry's name.
    void tellsWhatHappensToAnEntry_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("renamed over") << QStringLiteral("rename");
        QTest::newRow("written in place") << QStringLiteral("write");
        QTest::newRow("mode changed") << QStringLiteral("chmod");
        QTest::newRow("times changed") << QStringLiteral("touch");
        QTest::newRow("removed") << QStringLiteral("remove");
    }
    void tellsWhatHappensToAnEntry()
    {
        QFETCH(QString, action);
        QTemporaryDir folder;
        const QString chapter = folder.filePath(QStringLiteral("01.chr"));
        writeFile(chapter, "old");
        FolderWatcher watcher;
        watcher.watch(folder.path());
        QVERIFY(watcher.isWatching());
        QSignalSpy told(&watcher, &FolderWatcher::entryChanged);

        const QByteArray path = QFile::encodeName(chapter);
        if (action == QLatin1String("rename")) {
            writeFile(folder.filePath(QStringLiteral("new")), "new");
            QCOMPARE(::rename(QFile::encodeName(folder.filePath(QStringLiteral("new"))).constData(),
                              path.constData()),
                     0);
        } else if (action == QLatin1String("write")) {
            const int fd = ::open(path.constData(), O_WRONLY);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, "NEW", 3, 0), ssize_t(3));
            ::close(fd);
        } else if (action == QLatin1String("chmod")) {
            QCOMPARE(::chmod(path.constData(), 0600), 0);
        } else if (action == QLatin1String("touch")) {
            QCOMPARE(::utimensat(AT_FDCWD, path.constData(), nullptr, 0), 0);
        } else {
            QCOMPARE(::unlink(path.constData()), 0);
        }
        QTRY_VERIFY(!told.isEmpty());
        bool named = false;
        for (const QList<QVariant> &signal : told)
            named = named || signal.at(0).toString() == QLatin1String("01.chr");
        QVERIFY(named);
        QVERIFY(watcher.isWatching());
    }

    void folderGoneAndBackIsWatchedAgain()
    {
        QTemporaryDir parent;
        const QString path = parent.filePath(QStringLiteral("novel"));
        QVERIFY(QDir().mkdir(path));
        FolderWatcher watcher;
        watcher.watch(path);
        QSignalSpy told(&watcher, &FolderWatcher::entryChanged);
        QVERIFY(QDir(path).removeRecursively());
        // The folder itself is told of (an empty name), and the watch is over.
        QTRY_VERIFY(!watcher.isWatching());
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last().at(0).toString(), QString());

        watcher.watch(path); // not there: nothing to watch, and no failure
        QVERIFY(!watcher.isWatching());
        QVERIFY(QDir().mkdir(path));
        watcher.watch(path);
        QVERIFY(watcher.isWatching());
        told.clear();
        writeFile(path + QStringLiteral("/01.chr"), "back");
        QTRY_VERIFY(!told.isEmpty());
        QCOMPARE(told.first().at(0).toString(), QStringLiteral("01.chr"));
    }
};

QTEST_GUILESS_MAIN(TestFolderWatcher)
#include "tst_folderwatcher.moc"
