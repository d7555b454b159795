/*
 * Checks countChapterFile, which reads one chapter file by its number and returns either word,
 * Chinese-character, non-space and paragraph counts or no count with a failure message. Each test
 * runs in a fresh fixture directory and writes files under novel/. A missing file or missing
 * folder must give an all-zero count with no failure. A path that cannot be read must give no
 * count and a message naming the canonical path and the system's error text.
 */
#include "chapters/chapterwordcount.h"
#include "platform/filedescriptor.h"
#include "tests/support/chapterdirfixture.h"

#include <QDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What stands at the chapter's path in place of a readable file.
enum class Obstacle { Pipe, Folder, WriterLock };

} // namespace

// Lets the enum be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Obstacle)

class TestChapterWordCount : public QObject
{
    Q_OBJECT

private:
    // The relative paths below, such as "novel/03.chr", assume that enter makes the fixture
    // directory the current one until leave.
    ChapterDirFixture m_dir;

private Q_SLOTS:
    void init() { m_dir.enter(); }
    void cleanup() { m_dir.leave(); }

    void counts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("words");
        QTest::addColumn<qsizetype>("chinese");
        QTest::addColumn<qsizetype>("nonSpace");
        QTest::addColumn<qsizetype>("paragraphs");
        // Going by the rows' own comments: the two leading ideographic spaces count in neither
        // words nor nonSpace, leaving twelve characters, seven of them Chinese. A lone LF and a
        // lone CR each end a paragraph, so three characters give three paragraphs. Four bytes in
        // the four-byte form count as one character. A byte with no character still counts as a
        // word and a non-space character, but not as Chinese.
        QTest::newRow("empty file")
            << QByteArray() << qsizetype(0) << qsizetype(0) << qsizetype(0) << qsizetype(0);
        // 　　他笑了。 / “你好，”她说。
        QTest::newRow("two paragraphs, CR LF")
            << QByteArray("\xa1\xa1\xa1\xa1\xcb\xfb\xd0\xa6\xc1\xcb\xa1\xa3\r\n"
                          "\xa1\xb0\xc4\xe3\xba\xc3\xa3\xac\xa1\xb1\xcb\xfd\xcb\xb5\xa1\xa3\r\n",
                          32)
            << qsizetype(12) << qsizetype(7) << qsizetype(12) << qsizetype(2);
        // 甲 LF 乙 CR 丙: the load makes each lone break a line break, and so does the count.
        QTest::newRow("lone LF and CR left by another program")
            << QByteArray("\xbc\xd7\n\xd2\xd2\r\xb1\xfb", 8) << qsizetype(3) << qsizetype(3)
            << qsizetype(3) << qsizetype(3);
        // 𠮷野家, the first in its GB18030 four-byte form.
        QTest::newRow("four-byte form")
            << QByteArray("\x95\x34\xb2\x35\xd2\xb0\xbc\xd2", 8) << qsizetype(3) << qsizetype(3)
            << qsizetype(3) << qsizetype(1);
        // 0xFF, which no character stands for, then 好.
        QTest::newRow("byte no character stands for")
            << QByteArray("\xff\xba\xc3", 3) << qsizetype(2) << qsizetype(1) << qsizetype(2)
            << qsizetype(1);
    }
    void counts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, words);
        QFETCH(qsizetype, chinese);
        QFETCH(qsizetype, nonSpace);
        QFETCH(qsizetype, paragraphs);
        // The chapters beside it hold other text: only the asked one is counted.
        m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("one two three"));
        m_dir.write(QStringLiteral("novel/02.chr"), bytes);
        m_dir.write(QStringLiteral("novel/03.chr"), QByteArray("four five"));

        // Chapter 2 is the file written as "novel/02.chr", so the number maps to a two-digit name.
        const ChapterWordCount counted = countChapterFile(2);
        // If the count is missing, the failure text is printed with the test failure.
        QVERIFY2(counted.count.has_value(), qPrintable(counted.failure));
        // A returned count must come with an empty failure.
        QCOMPARE(counted.failure, QString());
        QCOMPARE(counted.count->words, words);
        QCOMPARE(counted.count->chinese, chinese);
        QCOMPARE(counted.count->nonSpace, nonSpace);
        QCOMPARE(counted.count->paragraphs, paragraphs);
    }

    void missingFileIsEmptyChapter_data()
    {
        QTest::addColumn<bool>("withChapterFolder");
        QTest::newRow("no file in the chapter folder") << true;
        QTest::newRow("no chapter folder yet") << false;
    }
    void missingFileIsEmptyChapter()
    {
        QFETCH(bool, withChapterFolder);
        // True leaves the folder present with only another chapter in it; false removes the novel
        // folder entirely. Both must read as an empty chapter, not as an error.
        if (withChapterFolder)
            m_dir.write(QStringLiteral("novel/01.chr"), QByteArray("other"));
        else
            QVERIFY(QDir(QStringLiteral("novel")).removeRecursively());

        const ChapterWordCount counted = countChapterFile(4);
        QVERIFY2(counted.count.has_value(), qPrintable(counted.failure));
        QCOMPARE(counted.failure, QString());
        // A default WordCount is the expected all-zero result.
        QVERIFY(*counted.count == WordCount());
    }

    void unreadableIsNeverZero_data()
    {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<QString>("reason");
        // Each reason is the system error text that the message appends after the quoted path.
        QTest::newRow("pipe") << Obstacle::Pipe << QStringLiteral("Invalid argument");
        QTest::newRow("folder") << Obstacle::Folder << QStringLiteral("Is a directory");
        QTest::newRow("locked by a writer")
            << Obstacle::WriterLock << QStringLiteral("Resource temporarily unavailable");
    }
    void unreadableIsNeverZero()
    {
        QFETCH(Obstacle, obstacle);
        QFETCH(QString, reason);
        // Declared before the switch so that the lock is still held while countChapterFile runs
        // below.
        FileDescriptor lockHolder; // another program's, held while the count reads
        switch (obstacle) {
        case Obstacle::Pipe:
            QCOMPARE(::mkfifo("novel/03.chr", 0600), 0);
            break;
        case Obstacle::Folder:
            QVERIFY(QDir().mkdir(QStringLiteral("novel/03.chr")));
            break;
        case Obstacle::WriterLock:
            m_dir.write(QStringLiteral("novel/03.chr"), QByteArray("locked"));
            lockHolder.reset(::open("novel/03.chr", O_RDONLY | O_CLOEXEC));
            QVERIFY(lockHolder.get() >= 0);
            // LOCK_NB makes the test fail at once instead of blocking if the lock cannot be taken.
            // The exclusive lock is taken on a separate descriptor, as another program would hold
            // it.
            QCOMPARE(::flock(lockHolder.get(), LOCK_EX | LOCK_NB), 0);
            break;
        }

        const ChapterWordCount counted = countChapterFile(3);
        QVERIFY(!counted.count.has_value());
        // The path in the message is canonical, so the expected text resolves any symlink in the
        // fixture path.
        QCOMPARE(counted.failure, QStringLiteral("Cannot open file \"%1/novel/03.chr\". %2")
                                      .arg(QDir(m_dir.path()).canonicalPath(), reason));
    }
};

// Builds a QCoreApplication-based main with no GUI.
QTEST_GUILESS_MAIN(TestChapterWordCount)
#include "tst_chapterwordcount.moc"
