/*
 * Table test of conflictCopyChapter, which maps a file name in the chapter folder to the chapter
 * that a sync tool's conflict copy belongs to, or to 0 when the name is no such copy. The rows
 * before the blank line each give an accepted naming pattern with its chapter. Every row after it
 * breaks one rule and expects 0.
 */
#include "chapters/conflictcopies.h"

#include <QTest>

// Which file names in the chapter folder are a sync tool's conflict copy of a chapter.
class TestConflictCopies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chapterOfCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("chapter");

        // Accepted rows: a two-digit chapter prefix, a lowercase ".chr" extension and a conflict
        // marker with a real date. The device id has seven upper-case letters or digits, the
        // owner's apostrophe may be straight or typographic, and a trailing " (1)" counter is
        // allowed.
        QTest::newRow("Syncthing")
            << QStringLiteral("01.sync-conflict-20261213-101500-ABCDEFG.chr") << 1;
        QTest::newRow("Syncthing, chapter four, digits in the device id")
            << QStringLiteral("04.sync-conflict-20270101-000000-7QX2B4C.chr") << 4;
        QTest::newRow("ownCloud and older Nextcloud")
            << QStringLiteral("02 (conflicted copy 2026-12-13 101500).chr") << 2;
        QTest::newRow("newer Nextcloud, with the user")
            << QStringLiteral("03 (conflicted copy 张三 2026-12-13 101500).chr") << 3;
        QTest::newRow("newer Nextcloud, a user of two words")
            << QStringLiteral("01 (conflicted copy Zhang San 2026-12-13 235959).chr") << 1;
        QTest::newRow("Dropbox") << QStringLiteral("01 (张三's conflicted copy 2026-12-13).chr")
                                 << 1;
        QTest::newRow("Dropbox, numbered")
            << QStringLiteral("02 (Zhang's MacBook's conflicted copy 2026-12-13) (1).chr") << 2;
        QTest::newRow("Dropbox, typographic apostrophe")
            << QStringLiteral("03 (Zhang\u2019s conflicted copy 2026-12-13).chr") << 3;
        QTest::newRow("Seafile") << QStringLiteral(
                                        "04 (SFConflict zhang@example.com 2026-12-13-10-15-00).chr")
                                 << 4;

        // Rejected names: the chapter file itself, backups, a plain "(copy)", and dot-prefixed
        // names still being written. Chapter 05 is refused while 04 is accepted, and 00 and a
        // one-digit prefix are refused. Only an exact lowercase ".chr" counts.
        QTest::newRow("the chapter itself") << QStringLiteral("01.chr") << 0;
        QTest::newRow("a backup") << QStringLiteral("01.chr.bak") << 0;
        QTest::newRow("a file manager's copy") << QStringLiteral("01 (copy).chr") << 0;
        QTest::newRow("a save being written") << QStringLiteral(".01.chr.saving-5f3a9c") << 0;
        QTest::newRow("Syncthing's file being written")
            << QStringLiteral(".syncthing.01.sync-conflict-20261213-101500-ABCDEFG.chr.tmp") << 0;
        QTest::newRow("no fifth chapter")
            << QStringLiteral("05.sync-conflict-20261213-101500-ABCDEFG.chr") << 0;
        QTest::newRow("no chapter zero")
            << QStringLiteral("00 (conflicted copy 2026-12-13 101500).chr") << 0;
        QTest::newRow("a chapter without its zero")
            << QStringLiteral("1.sync-conflict-20261213-101500-ABCDEFG.chr") << 0;
        QTest::newRow("a copy of another file")
            << QStringLiteral("notes.sync-conflict-20261213-101500-ABCDEFG.chr") << 0;
        QTest::newRow("another extension")
            << QStringLiteral("01.sync-conflict-20261213-101500-ABCDEFG.txt") << 0;
        QTest::newRow("the extension in capitals")
            << QStringLiteral("01.sync-conflict-20261213-101500-ABCDEFG.CHR") << 0;
        // Dates and times must be real: day 32, hour 25, month 13, February 30 and minute 61 are
        // each refused. A missing time, owner or address also fails the pattern, as does a short
        // or lower-case device id.
        QTest::newRow("Syncthing, no date") << QStringLiteral("01.sync-conflict-bad.chr") << 0;
        QTest::newRow("Syncthing, no such day")
            << QStringLiteral("01.sync-conflict-20261232-101500-ABCDEFG.chr") << 0;
        QTest::newRow("Syncthing, no such hour")
            << QStringLiteral("01.sync-conflict-20261213-251500-ABCDEFG.chr") << 0;
        QTest::newRow("Syncthing, a short device id")
            << QStringLiteral("01.sync-conflict-20261213-101500-ABCDEF.chr") << 0;
        QTest::newRow("Syncthing, a lower-case device id")
            << QStringLiteral("01.sync-conflict-20261213-101500-abcdefg.chr") << 0;
        QTest::newRow("Nextcloud, no time")
            << QStringLiteral("01 (conflicted copy 2026-12-13).chr") << 0;
        QTest::newRow("Nextcloud, no such month")
            << QStringLiteral("01 (conflicted copy 2026-13-13 101500).chr") << 0;
        QTest::newRow("Dropbox, nobody's copy")
            << QStringLiteral("01 ('s conflicted copy 2026-12-13).chr") << 0;
        QTest::newRow("Dropbox, no such day")
            << QStringLiteral("01 (张三's conflicted copy 2026-02-30).chr") << 0;
        QTest::newRow("Seafile, no address")
            << QStringLiteral("01 (SFConflict 2026-12-13-10-15-00).chr") << 0;
        QTest::newRow("Seafile, no such minute")
            << QStringLiteral("01 (SFConflict zhang@example.com 2026-12-13-10-61-00).chr") << 0;
        // The history's own version names must never be taken for copies of a chapter.
        QTest::newRow("a history version's name")
            << QStringLiteral("2026-12-13-205512.123+0800-同步冲突副本-4字-8B-0123456789abcdef.chr")
            << 0;
    }
    void chapterOfCopy()
    {
        QFETCH(QString, name);
        QFETCH(int, chapter);
        // Zero stands for "not a conflict copy", so one column covers both accepted and rejected
        // rows.
        QCOMPARE(conflictCopyChapter(name), chapter);
    }
};

// No application object is created, so conflictCopyChapter must work on the name string alone.
QTEST_APPLESS_MAIN(TestConflictCopies)
#include "tst_conflictcopies.moc"
