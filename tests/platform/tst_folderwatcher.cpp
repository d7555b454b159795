#include "platform/folderwatcher.h"
#include "tests/support/otherprogramsteps.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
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
    // What another program may do to a chapter file, each told by the entry's name (or by the
    // folder's, for a folder replaced).
    void tellsWhatHappensToAnEntry_data()
    {
        QTest::addColumn<OtherProgramStep>("step");
        for (const OtherProgramStep &step : OtherProgramSteps::all())
            QTest::newRow(qPrintable(step.name)) << step;
    }
    void tellsWhatHappensToAnEntry()
    {
        QFETCH(OtherProgramStep, step);
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        QVERIFY(QDir().mkdir(QStringLiteral("novel")));
        writeFile(QStringLiteral("novel/01.chr"), "old");
        FolderWatcher watcher;
        watcher.watch(folder.filePath(QStringLiteral("novel")));
        QVERIFY(watcher.isWatching());
        QSignalSpy told(&watcher, &FolderWatcher::entryChanged);

        QVERIFY(step.run("novel/01.chr", "old"));
        const QString name = step.name == QLatin1String("the folder replaced")
                                 ? QString()
                                 : QStringLiteral("01.chr");
        QTRY_VERIFY(!told.isEmpty());
        bool named = false;
        for (const QList<QVariant> &signal : told)
            named = named || signal.at(0).toString() == name;
        QVERIFY(named);
        // A folder replaced is watched again by the next watch, as the window does after
        // every event.
        watcher.watch(folder.filePath(QStringLiteral("novel")));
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
