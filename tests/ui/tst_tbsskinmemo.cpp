#include "chapters/codepage.h"
#include "platform/failure.h"
#include "ui/tbsskinmemo.h"

#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

class TestTbsSkinMemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeEventOnlyForRealChanges_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("changes");
        QTest::newRow("typing a character") << "ab" << "type" << 1;
        QTest::newRow("backspace") << "ab" << "backspace" << 1;
        QTest::newRow("backspace at the start") << "" << "backspace" << 0;
        QTest::newRow("clear of an empty editor") << "" << "clear" << 0;
        QTest::newRow("clear of a text") << "ab" << "clear" << 1;
        QTest::newRow("formatting") << "ab" << "bold" << 0;
        QTest::newRow("input-method composition") << "ab" << "preedit" << 0;
        QTest::newRow("input-method commit") << "ab" << "commit" << 1;
        QTest::newRow("replacing with the same text") << "ab" << "replace same" << 0;
        QTest::newRow("replacing with another text") << "ab" << "replace other" << 1;
        QTest::newRow("undo") << "ab" << "type and undo" << 2;
    }
    void changeEventOnlyForRealChanges()
    {
        QFETCH(QString, start);
        QFETCH(QString, operation);
        QFETCH(int, changes);
        TbsSkinMemo memo;
        memo.show();
        memo.setPlainText(start);
        memo.moveCursor(QTextCursor::End);
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        if (operation == QLatin1String("type")) {
            QTest::keyClick(&memo, Qt::Key_X);
        } else if (operation == QLatin1String("backspace")) {
            QTest::keyClick(&memo, Qt::Key_Backspace);
        } else if (operation == QLatin1String("clear")) {
            memo.clear();
        } else if (operation == QLatin1String("bold")) {
            memo.selectAll();
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            memo.textCursor().mergeCharFormat(bold);
        } else if (operation == QLatin1String("preedit")) {
            QInputMethodEvent event(QStringLiteral("ni"), {});
            QCoreApplication::sendEvent(&memo, &event);
        } else if (operation == QLatin1String("commit")) {
            QInputMethodEvent preedit(QStringLiteral("ni"), {});
            QCoreApplication::sendEvent(&memo, &preedit);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("你"));
            QCoreApplication::sendEvent(&memo, &commit);
        } else if (operation == QLatin1String("replace same")) {
            memo.replaceText(CodePage::encode(start));
        } else if (operation == QLatin1String("replace other")) {
            memo.replaceText(QByteArray("other"));
        } else if (operation == QLatin1String("type and undo")) {
            QTest::keyClick(&memo, Qt::Key_X);
            memo.undo();
        }
        QCOMPARE(spy.count(), changes);
    }

    // The bytes the editor gives out stay those of its whole text through any edit.
    void bytesFollowRandomEdits()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        const QStringList pieces = {QStringLiteral("a"), QStringLiteral("第一章"), QStringLiteral("\n"),
                                    QStringLiteral("x\ny"), QStringLiteral("\n\n"), QStringLiteral("😀"),
                                    QStringLiteral("\u2028"), QString()};
        TbsSkinMemo memo;
        memo.replaceText(QByteArray("start\r\n\xb5\xda\r\nend"));
        for (int step = 0; step < 2000; ++step) {
            QTextCursor cursor = memo.textCursor();
            const int length = memo.document()->characterCount() - 1;
            cursor.setPosition(int(random.bounded(length + 1)));
            switch (random.bounded(4)) {
            case 0:
                cursor.insertText(pieces.at(int(random.bounded(pieces.size()))));
                break;
            case 1:
                cursor.setPosition(int(random.bounded(length + 1)), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            case 2:
                cursor.setPosition(int(random.bounded(length + 1)), QTextCursor::KeepAnchor);
                cursor.insertText(pieces.at(int(random.bounded(pieces.size()))));
                break;
            default:
                memo.undo();
                break;
            }
            if (memo.text() != CodePage::encode(memo.toPlainText()))
                QFAIL(qPrintable(QStringLiteral("bytes out of step at step %1, seed %2").arg(step).arg(seed)));
        }
    }

    // A loaded text is taken as its bytes; edits after it must still match the document.
    void replacedTextStaysInStepWithEdits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lines") << QByteArray("a\r\nb\r\n");
        QTest::newRow("chinese") << QByteArray("\xb5\xda\xd2\xbb\r\n\xd5\xc2");
        QTest::newRow("lead byte hides cr") << QByteArray("\x81\r\nx\r\ny");
        QTest::newRow("cut-off lead byte") << QByteArray("x\r\n\x81");
        QTest::newRow("nul and 0xff") << QByteArray("a\0\xff\r\nb", 6);
        QTest::newRow("four-byte form") << QByteArray("\x94\x39\xfc\x36\r\n");
    }
    void replacedTextStaysInStepWithEdits()
    {
        QFETCH(QByteArray, bytes);
        TbsSkinMemo memo;
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        memo.replaceText(bytes);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(memo.text(), bytes);
        QCOMPARE(CodePage::encode(memo.toPlainText()), bytes);
        for (const int position : {0, memo.document()->characterCount() - 1}) {
            QTextCursor cursor(memo.document());
            cursor.setPosition(position);
            cursor.insertText(QStringLiteral("z\n"));
            QCOMPARE(memo.text(), CodePage::encode(memo.toPlainText()));
        }
    }

    void pastedLoneBreaksComeOutAsCrLf()
    {
        TbsSkinMemo memo;
        memo.insertPlainText(QStringLiteral("a\rb\nc\r\nd"));
        QCOMPARE(memo.text(), QByteArray("a\r\nb\r\nc\r\nd"));
    }

    void replaceResetsCaretAndRespectsCapacity()
    {
        TbsSkinMemo memo;
        memo.replaceText(QByteArray("one\r\ntwo"));
        QCOMPARE(memo.textCursor().position(), 0);
        QCOMPARE(memo.toPlainText(), QStringLiteral("one\ntwo"));
        QVERIFY(!memo.document()->isUndoAvailable());
        QVERIFY(memo.capacity() > 0);
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        try {
            memo.replaceText(QByteArray(memo.capacity() + 1, 'x'));
            QFAIL("an oversized text was taken");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(), QStringLiteral("Text exceeds memo capacity"));
        }
        QCOMPARE(spy.count(), 0);
        QCOMPARE(memo.text(), QByteArray("one\r\ntwo"));
    }
};

QTEST_MAIN(TestTbsSkinMemo)
#include "tst_tbsskinmemo.moc"
