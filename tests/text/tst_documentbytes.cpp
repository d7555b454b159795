#include "text/documentbytes.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

// Edits on a plain text document, as the editor makes them, and the bytes its copy holds
// after each: a chapter file's bytes (code page 936, CR LF breaks), announced once for each
// edit that changed them and never for one that did not.
class TestDocumentBytes : public QObject
{
    Q_OBJECT

private:
    static QTextCursor selection(QTextDocument &document, int position, int count)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + count, QTextCursor::KeepAnchor);
        return cursor;
    }

private Q_SLOTS:
    void followsEdits_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("announced");
        const QString none;

        // Typing: the edit replaces `count` characters from `position` with `text`.
        QTest::newRow("a letter typed at the end")
            << "ab"
            << "type" << 2 << 0 << "c" << QByteArray("abc") << 1;
        QTest::newRow("a Chinese character typed in the middle") << "ab"
                                                                 << "type" << 1 << 0 << "第"
                                                                 << QByteArray("a\xb5\xda"
                                                                               "b")
                                                                 << 1;
        QTest::newRow("an emoji typed: its four-byte form")
            << ""
            << "type" << 0 << 0 << "😀" << QByteArray("\x94\x39\xfc\x36") << 1;
        QTest::newRow("typed after an escaped byte")
            << QString(QChar(0xDC81)) << "type" << 1 << 0 << "x" << QByteArray("\x81x") << 1;
        QTest::newRow("a letter deleted") << "abc"
                                          << "type" << 1 << 1 << none << QByteArray("ac") << 1;
        QTest::newRow("a letter replaced by one of the same length")
            << "abc"
            << "type" << 1 << 1 << "x" << QByteArray("axc") << 1;
        QTest::newRow("a letter replaced by itself")
            << "abc"
            << "type" << 1 << 1 << "b" << QByteArray("abc") << 0;
        QTest::newRow("a pair replaced by a letter in the last paragraph")
            << "a\n第"
            << "type" << 2 << 1 << "x" << QByteArray("a\r\nx") << 1;
        QTest::newRow("a line separator typed is a break")
            << "ab"
            << "type" << 1 << 0 << QString(QChar(0x2028)) << QByteArray("a\r\nb") << 1;

        // Paragraph breaks.
        QTest::newRow("Enter in the middle")
            << "ab"
            << "enter" << 1 << 0 << none << QByteArray("a\r\nb") << 1;
        QTest::newRow("Enter in an empty text")
            << ""
            << "enter" << 0 << 0 << none << QByteArray("\r\n") << 1;
        QTest::newRow("Enter before the first paragraph")
            << "a\nb"
            << "enter" << 0 << 0 << none << QByteArray("\r\na\r\nb") << 1;
        QTest::newRow("two paragraphs joined") << "a\nb"
                                               << "type" << 1 << 1 << none << QByteArray("ab") << 1;
        QTest::newRow("the middle of three paragraphs removed")
            << "a\nb\nc"
            << "type" << 1 << 2 << none << QByteArray("a\r\nc") << 1;

        // Pastes of several paragraphs.
        QTest::newRow("paragraphs pasted inside one") << "ab\ncd"
                                                      << "type" << 4 << 0 << "x\ny\n"
                                                      << QByteArray("ab\r\ncx\r\ny\r\nd") << 1;
        QTest::newRow("a paste over a break") << "ab\ncd"
                                              << "type" << 1 << 3 << "Z" << QByteArray("aZd") << 1;
        QTest::newRow("paragraphs pasted at the end of many")
            << "1\n2\n3\n4\n5\n6\n7\n8\n9"
            << "type" << 17 << 0 << "\n10\n11"
            << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11") << 1;

        // Changes of the whole text.
        QTest::newRow("undo of a typed letter")
            << "ab"
            << "type, undo" << 2 << 0 << "c" << QByteArray("ab") << 2;
        QTest::newRow("undo of a paste")
            << "a\nb"
            << "type, undo" << 1 << 0 << "x\ny" << QByteArray("a\r\nb") << 2;
        QTest::newRow("bold: formatting only") << "ab"
                                               << "bold" << 0 << 2 << none << QByteArray("ab") << 0;
        QTest::newRow("the same text set")
            << "a\nb"
            << "set" << 0 << 0 << "a\nb" << QByteArray("a\r\nb") << 0;
        QTest::newRow("another text set")
            << "a\nb"
            << "set" << 0 << 0 << "第\n\nc" << QByteArray("\xb5\xda\r\n\r\nc") << 1;
        QTest::newRow("an empty text cleared") << ""
                                               << "clear" << 0 << 0 << none << QByteArray() << 0;
        QTest::newRow("a text cleared") << "a\nb"
                                        << "clear" << 0 << 0 << none << QByteArray() << 1;
    }
    void followsEdits()
    {
        QFETCH(QString, start);
        QFETCH(QString, edit);
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, announced);

        // Set as a loaded chapter is, with nothing to undo (the constructor's text could be).
        QTextDocument document;
        document.setPlainText(start);
        DocumentBytes copy(&document);
        QSignalSpy spy(&copy, &DocumentBytes::bytesChanged);
        if (edit == QLatin1String("type")) {
            selection(document, position, count).insertText(text);
        } else if (edit == QLatin1String("enter")) {
            selection(document, position, count).insertBlock();
        } else if (edit == QLatin1String("type, undo")) {
            selection(document, position, count).insertText(text);
            document.undo();
        } else if (edit == QLatin1String("bold")) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            selection(document, position, count).mergeCharFormat(bold);
        } else if (edit == QLatin1String("set")) {
            document.setPlainText(text);
        } else {
            document.clear();
        }
        QCOMPARE(copy.bytes(), bytes);
        QCOMPARE(spy.count(), announced);
    }

    // While the document announces an edit, the copy still holds what the edit removed.
    void followedTextIsWhatAnEditRemoved_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("removed");
        QTest::newRow("the last character") << "你好。" << 2 << 1 << ""
                                            << "。";
        QTest::newRow("a line break") << "ab\ncd" << 2 << 1 << ""
                                      << "\n";
        QTest::newRow("across paragraphs") << "ab\n第一\ncd" << 1 << 6 << ""
                                           << "b\n第一\nc";
        QTest::newRow("a selection typed over") << "a第b" << 1 << 1 << "xy"
                                                << "第";
        QTest::newRow("in a later paragraph") << "a\n\nbc。d" << 4 << 2 << ""
                                              << "c。";
        QTest::newRow("a whole text") << "ab\ncd" << 0 << 5 << ""
                                      << "ab\ncd";
    }
    void followedTextIsWhatAnEditRemoved()
    {
        QFETCH(QString, start);
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(QString, inserted);
        QFETCH(QString, removed);

        QTextDocument document;
        document.setPlainText(start);
        DocumentBytes copy(&document);
        QStringList heard;
        connect(&document, &QTextDocument::contentsChange, &copy,
                [&](int from, int charsRemoved, int) {
                    heard << copy.followedText(from, charsRemoved);
                });
        if (inserted == QLatin1String("<clear>"))
            document.clear();
        else
            selection(document, position, count).insertText(inserted);
        QCOMPARE(heard, QStringList{removed});
        // Once the copy has followed the edit, it holds the new text.
        QCOMPARE(copy.followedText(0, int(document.characterCount() - 1)), document.toPlainText());
    }

    // The paragraph lengths follow the edits as well: the editor's capacity checks use them.
    void paragraphLengthsFollowEdits()
    {
        QTextDocument document(QStringLiteral("ab\n第一\n"));
        DocumentBytes copy(&document);
        QCOMPARE(copy.paragraphBytes(0), 2);
        QCOMPARE(copy.paragraphBytes(1), 4);
        QCOMPARE(copy.paragraphBytes(2), 0);
        selection(document, 1, 0).insertText(QStringLiteral("x\ny😀"));
        QCOMPARE(copy.bytes(), QByteArray("ax\r\ny\x94\x39\xfc\x36"
                                          "b\r\n\xb5\xda\xd2\xbb\r\n"));
        QCOMPARE(copy.paragraphBytes(0), 2);
        QCOMPARE(copy.paragraphBytes(1), 6);
        QCOMPARE(copy.paragraphBytes(2), 4);
        QCOMPARE(copy.paragraphBytes(3), 0);
    }

    // A whole text replaced with bytes it decodes from: the bytes are taken as they stand,
    // announced once when they differ from before.
    void replaceDocumentTakesTheBytes_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("announced");
        QTest::newRow("lines") << ""
                               << "a\nb\n"
                               << QByteArray("a\r\nb\r\n") << 1;
        QTest::newRow("the same bytes") << "a\nb"
                                        << "a\nb" << QByteArray("a\r\nb") << 0;
        QTest::newRow("Chinese") << "x"
                                 << "第一\n章" << QByteArray("\xb5\xda\xd2\xbb\r\n\xd5\xc2") << 1;
        QTest::newRow("a lead byte hides a CR")
            << "" << QString(QChar(0xDC81)) + QChar(0xDC0D) + QChar(0xDC0A) + QStringLiteral("x")
            << QByteArray("\x81\r\nx") << 1;
        QTest::newRow("an empty text") << "x"
                                       << "" << QByteArray() << 1;
    }
    void replaceDocumentTakesTheBytes()
    {
        QFETCH(QString, start);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, announced);
        QTextDocument document(start);
        DocumentBytes copy(&document);
        QSignalSpy spy(&copy, &DocumentBytes::bytesChanged);
        copy.replaceDocument(bytes, [&] { document.setPlainText(text); });
        QCOMPARE(copy.bytes(), bytes);
        QCOMPARE(spy.count(), announced);
        // And an edit afterwards is followed from those bytes on.
        selection(document, document.characterCount() - 1, 0).insertText(QStringLiteral("\nz"));
        QCOMPARE(copy.bytes(), bytes + QByteArray("\r\nz"));
        QCOMPARE(spy.count(), announced + 1);
    }

    // A loaded text gets a buffer of its own with room to grow, apart from the caller's bytes:
    // the edits after a load change the bytes where they lie, instead of the first of them
    // copying the whole text into a larger buffer.
    void editsAfterALoadStayInTheBuffer_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QByteArray>("after");
        const QByteArray lastParagraph(300, 'z');
        QTest::newRow("keys at the end")
            << -1 << 0 << "ab" << QByteArray("\xb5\xda\xd2\xbb\r\n") + lastParagraph + "ab";
        QTest::newRow("a line break at the end")
            << -1 << 0 << "\n"
            << QByteArray("\xb5\xda\xd2\xbb\r\n") + lastParagraph + "\r\n";
        QTest::newRow("a key in the first paragraph")
            << 1 << 0 << "x" << QByteArray("\xb5\xdax\xd2\xbb\r\n") + lastParagraph;
        QTest::newRow("a deletion") << 0 << 1 << "" << QByteArray("\xd2\xbb\r\n") + lastParagraph;
        QTest::newRow("a paste of many paragraphs")
            << -1 << 0 << QString(QStringLiteral("第一\n")).repeated(2000)
            << QByteArray("\xb5\xda\xd2\xbb\r\n") + lastParagraph +
                   QByteArray("\xb5\xda\xd2\xbb\r\n").repeated(2000);
    }
    void editsAfterALoadStayInTheBuffer()
    {
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(QByteArray, after);
        // The caller keeps its bytes, as the chapter's loader does.
        const QByteArray loaded = QByteArray("\xb5\xda\xd2\xbb\r\n") + QByteArray(300, 'z');
        QTextDocument document;
        DocumentBytes copy(&document);
        copy.replaceDocument(loaded, [&] {
            document.setPlainText(QStringLiteral("第一\n") + QString(300, QLatin1Char('z')));
        });
        QCOMPARE(copy.bytes(), loaded);
        const char *buffer = copy.bytes().constData();
        QVERIFY2(buffer != loaded.constData(), "the bytes share the loader's buffer");
        const int at = position < 0 ? document.characterCount() - 1 : position;
        selection(document, at, removed).insertText(inserted);
        QCOMPARE(copy.bytes(), after);
        QVERIFY2(copy.bytes().constData() == buffer, "the edit moved the bytes to a new buffer");
    }

    // A handler of the announcement edits the document again (a failure box taking the focus
    // makes an input method commit its text): that edit is announced on its own, with bytes
    // that already hold it, before the first announcement returns.
    void editFromTheAnnouncement()
    {
        QTextDocument document(QStringLiteral("x"));
        DocumentBytes copy(&document);
        QList<QByteArray> announced;
        connect(&copy, &DocumentBytes::bytesChanged, this, [&] {
            announced << copy.bytes();
            if (announced.size() == 1)
                selection(document, 0, 0).insertText(QStringLiteral("第"));
        });
        selection(document, 1, 0).insertText(QStringLiteral("a"));
        QCOMPARE(announced, (QList<QByteArray>{QByteArray("xa"), QByteArray("\xb5\xdaxa")}));
        QCOMPARE(copy.bytes(), QByteArray("\xb5\xdaxa"));
    }

    // An edit made while the document is still announcing another one goes by without an
    // announcement of where it happened: the copy is built anew rather than left wrong.
    void editWhileTheDocumentAnnounces()
    {
        QTextDocument document(QStringLiteral("a\nb\nc"));
        DocumentBytes copy(&document);
        QSignalSpy spy(&copy, &DocumentBytes::bytesChanged);
        bool edited = false;
        connect(&document, &QTextDocument::contentsChange, this, [&] {
            if (edited)
                return;
            edited = true;
            selection(document, 0, 0).insertText(QStringLiteral("1\n2"));
        });
        selection(document, 5, 0).insertText(QStringLiteral("z"));
        QCOMPARE(document.toPlainText(), QStringLiteral("1\n2a\nb\ncz"));
        QCOMPARE(copy.bytes(), QByteArray("1\r\n2a\r\nb\r\ncz"));
        // Both edits are announced together, once.
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestDocumentBytes)
#include "tst_documentbytes.moc"
