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

    // One edit as a writer makes it; `count` characters from `position` on are the selection.
    static void perform(QTextDocument &document, const QString &edit, int position, int count,
                        const QString &text)
    {
        QTextCursor cursor = selection(document, position, count);
        if (edit == QLatin1String("type")) {
            cursor.insertText(text);
        } else if (edit == QLatin1String("enter")) {
            cursor.insertBlock();
        } else if (edit == QLatin1String("backspace")) {
            cursor.deletePreviousChar();
        } else if (edit == QLatin1String("delete")) {
            cursor.deleteChar();
        } else if (edit == QLatin1String("cut")) {
            cursor.removeSelectedText();
        } else if (edit == QLatin1String("select all, type")) {
            cursor.select(QTextCursor::Document);
            cursor.insertText(text);
        } else if (edit == QLatin1String("bold")) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(bold);
        } else if (edit == QLatin1String("set")) {
            document.setPlainText(text);
        } else {
            QFAIL(qPrintable(QStringLiteral("no such edit: ") + edit));
        }
    }

    // A copy of the bytes that shares no buffer with the copy's own, so that taking it does
    // not make the next edit copy the whole text.
    static QByteArray snapshot(const DocumentBytes &copy)
    {
        return QByteArray(copy.bytes().constData(), copy.bytes().size());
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

    // What an edit removed, in characters (a break and an emoji count one each), and the bytes
    // as they were before it.
    void removedCharactersAndBytesBefore_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("changes");
        const QString none;

        // Typing removes nothing.
        QTest::newRow("a letter typed at the end") << "ab"
                                                   << "type" << 2 << 0 << "c" << 0 << true;
        QTest::newRow("a letter typed into an empty text") << ""
                                                           << "type" << 0 << 0 << "a" << 0 << true;
        QTest::newRow("a Chinese character typed in the first paragraph")
            << "第\n二"
            << "type" << 1 << 0 << "一" << 0 << true;
        QTest::newRow("an emoji typed in the last paragraph")
            << "第\n二"
            << "type" << 3 << 0 << "😀" << 0 << true;
        QTest::newRow("Enter in the first paragraph") << "ab\ncd"
                                                      << "enter" << 1 << 0 << none << 0 << true;

        // BackSpace and Delete remove one character.
        QTest::newRow("BackSpace after a letter") << "abc"
                                                  << "backspace" << 3 << 0 << none << 1 << true;
        QTest::newRow("BackSpace after a Chinese character in the last paragraph")
            << "a\n第一"
            << "backspace" << 4 << 0 << none << 1 << true;
        QTest::newRow("BackSpace after an emoji") << "a😀"
                                                  << "backspace" << 3 << 0 << none << 1 << true;
        QTest::newRow("BackSpace at a paragraph's start joins it")
            << "ab\n第"
            << "backspace" << 3 << 0 << none << 1 << true;
        QTest::newRow("Delete of a letter in the first paragraph")
            << "abc\nd"
            << "delete" << 0 << 0 << none << 1 << true;
        QTest::newRow("Delete of a line break") << "第\n\n二"
                                                << "delete" << 1 << 0 << none << 1 << true;
        QTest::newRow("Delete before an emoji") << "😀b"
                                                << "delete" << 0 << 0 << none << 1 << true;

        // A selection typed over or cut removes its length.
        QTest::newRow("a Latin selection typed over") << "abcdef"
                                                      << "type" << 1 << 3 << "X" << 3 << true;
        QTest::newRow("a Chinese selection typed over") << "第一章"
                                                        << "type" << 0 << 2 << "序" << 2 << true;
        QTest::newRow("a Chinese selection across paragraphs typed over")
            << "第一\n第二\n第三"
            << "type" << 1 << 5 << "x" << 5 << true;
        QTest::newRow("a Latin selection across a break typed over with Chinese")
            << "ab\ncd"
            << "type" << 1 << 3 << "第" << 3 << true;
        QTest::newRow("a selection cut across paragraphs") << "ab\ncd\nef"
                                                           << "cut" << 1 << 5 << none << 5 << true;
        QTest::newRow("a selection of an emoji cut") << "a😀b\nc"
                                                     << "cut" << 1 << 2 << none << 1 << true;
        QTest::newRow("Select All and a key") << "第一\n二"
                                              << "select all, type" << 0 << 0 << "x" << 4 << true;
        QTest::newRow("Select All over an emoji and empty paragraphs and a key")
            << "a😀\n\nb"
            << "select all, type" << 0 << 0 << "x" << 5 << true;

        // Bytes in common are not what was removed: a pair sharing its first byte with the
        // character it replaces, or its second byte with a letter.
        QTest::newRow("a character typed over by one of the same first byte")
            << "第"
            << "type" << 0 << 1 << "点" << 1 << true;
        QTest::newRow("two letters typed over by a pair ending in the second")
            << "a@"
            << "type" << 0 << 2 << "丂" << 2 << true;

        // What the document reports as removed and added again, but is not.
        QTest::newRow("a letter typed over by itself") << "abc"
                                                       << "type" << 1 << 1 << "b" << 0 << false;
        QTest::newRow("bold: formatting only") << "ab"
                                               << "bold" << 0 << 2 << none << 0 << false;
        QTest::newRow("the same text set") << "第一\n二"
                                           << "set" << 0 << 0 << "第一\n二" << 0 << false;
        QTest::newRow("a text set differing in one character")
            << "第一\n二"
            << "set" << 0 << 0 << "第一\n三" << 1 << true;
    }
    void removedCharactersAndBytesBefore()
    {
        QFETCH(QString, start);
        QFETCH(QString, edit);
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(int, removed);
        QFETCH(bool, changes);

        QTextDocument document;
        document.setPlainText(start);
        DocumentBytes copy(&document);
        const QByteArray before = snapshot(copy);
        QSignalSpy spy(&copy, &DocumentBytes::bytesChanged);
        perform(document, edit, position, count, text);
        QCOMPARE(spy.count(), changes ? 1 : 0);
        QCOMPARE(copy.takeRemovedCharacters(), removed);
        QCOMPARE(copy.takeRemovedCharacters(), 0);
        if (changes) {
            QCOMPARE(copy.bytesBeforeLastChange(), before);
            QVERIFY2(!copy.bytesBeforeLastChange().isNull(), "an empty text read as no change");
        } else {
            QVERIFY(copy.bytesBeforeLastChange().isNull());
        }
    }

    // The removed characters of several edits add up until they are taken.
    void removedCharactersAddUp()
    {
        QTextDocument document(QStringLiteral("第一章\nabc"));
        DocumentBytes copy(&document);
        perform(document, QStringLiteral("backspace"), 7, 0, QString());       // c
        perform(document, QStringLiteral("type"), 0, 2, QStringLiteral("序")); // 第一
        perform(document, QStringLiteral("type"), 2, 0, QStringLiteral("x"));  // nothing
        perform(document, QStringLiteral("enter"), 3, 0, QString());           // nothing
        perform(document, QStringLiteral("delete"), 0, 0, QString());          // 序
        QCOMPARE(document.toPlainText(), QStringLiteral("章x\n\nab"));
        QCOMPARE(copy.takeRemovedCharacters(), 4);
        QCOMPARE(copy.takeRemovedCharacters(), 0);
        perform(document, QStringLiteral("backspace"), 5, 0, QString());
        QCOMPARE(copy.takeRemovedCharacters(), 1);
    }

    // The bytes before are those before the last change announced: an edit that changes no
    // byte leaves them, the next change replaces them.
    void bytesBeforeFollowTheLastChange()
    {
        QTextDocument document(QStringLiteral("ab\n第"));
        DocumentBytes copy(&document);
        QVERIFY(copy.bytesBeforeLastChange().isNull());
        perform(document, QStringLiteral("bold"), 0, 2, QString());
        QVERIFY(copy.bytesBeforeLastChange().isNull());

        perform(document, QStringLiteral("type"), 4, 0, QStringLiteral("😀"));
        QCOMPARE(copy.bytesBeforeLastChange(), QByteArray("ab\r\n\xb5\xda"));
        perform(document, QStringLiteral("bold"), 0, 2, QString());
        QCOMPARE(copy.bytesBeforeLastChange(), QByteArray("ab\r\n\xb5\xda"));
        perform(document, QStringLiteral("backspace"), 2, 0, QString());
        QCOMPARE(copy.bytesBeforeLastChange(), QByteArray("ab\r\n\xb5\xda\x94\x39\xfc\x36"));
        document.undo();
        QCOMPARE(copy.bytesBeforeLastChange(), QByteArray("a\r\n\xb5\xda\x94\x39\xfc\x36"));
        QCOMPARE(copy.bytes(), QByteArray("ab\r\n\xb5\xda\x94\x39\xfc\x36"));
    }

    // A load is not an edit: it removes nothing, and the bytes before it are kept as they lay.
    void loadRemovesNothing()
    {
        QTextDocument document;
        DocumentBytes copy(&document);
        copy.replaceDocument(QByteArray("ab\r\n\xb5\xda"),
                             [&] { document.setPlainText(QStringLiteral("ab\n第")); });
        perform(document, QStringLiteral("backspace"), 4, 0, QString());
        const char *buffer = copy.bytes().constData();

        copy.replaceDocument(QByteArray("\xd0\xf2"),
                             [&] { document.setPlainText(QStringLiteral("序")); });
        QCOMPARE(copy.takeRemovedCharacters(), 1); // the BackSpace alone
        QCOMPARE(copy.bytesBeforeLastChange(), QByteArray("ab\r\n"));
        QVERIFY2(copy.bytesBeforeLastChange().constData() == buffer,
                 "the bytes before the load were copied");

        // The same bytes loaded again change nothing.
        copy.replaceDocument(QByteArray("\xd0\xf2"),
                             [&] { document.setPlainText(QStringLiteral("序")); });
        QCOMPARE(copy.bytesBeforeLastChange(), QByteArray("ab\r\n"));
        QCOMPARE(copy.takeRemovedCharacters(), 0);
    }

    // A key in a long chapter keeps the text in its buffer, and the bytes before it cost
    // nothing until they are asked for.
    void anOrdinaryKeyCopiesNoWholeText_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("removed");
        const int last = 3 + LongParagraph + 1;
        QTest::newRow("a key in the first paragraph") << "type" << 1 << "x" << 0;
        QTest::newRow("BackSpace in the first paragraph") << "backspace" << 2 << "" << 1;
        QTest::newRow("Enter in the long paragraph") << "enter" << 3 + LongParagraph / 2 << "" << 0;
        QTest::newRow("an emoji typed in the last paragraph") << "type" << last << "😀" << 0;
        QTest::newRow("BackSpace in the last paragraph") << "backspace" << last + 1 << "" << 1;
    }
    void anOrdinaryKeyCopiesNoWholeText()
    {
        QFETCH(QString, edit);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(int, removed);
        QTextDocument document;
        DocumentBytes copy(&document);
        const QByteArray loaded = longChapterBytes();
        copy.replaceDocument(loaded, [&] { document.setPlainText(longChapterText()); });
        const char *buffer = copy.bytes().constData();

        perform(document, edit, position, 0, text);
        QVERIFY2(copy.bytes().constData() == buffer, "the key copied the whole text");
        QCOMPARE(copy.takeRemovedCharacters(), removed);
        QCOMPARE(copy.bytesBeforeLastChange(), loaded);
        const QByteArray afterFirst = snapshot(copy);
        // The next key keeps the buffer too, and the bytes before are now those of the first.
        perform(document, QStringLiteral("type"), document.characterCount() - 1, 0,
                QStringLiteral("y"));
        QVERIFY2(copy.bytes().constData() == buffer, "the second key copied the whole text");
        QCOMPARE(copy.bytesBeforeLastChange(), afterFirst);
        document.undo();
        QCOMPARE(copy.bytesBeforeLastChange(), afterFirst + "y");
        QCOMPARE(copy.bytes(), afterFirst);
        document.undo();
        QCOMPARE(copy.bytes(), loaded);
        QVERIFY2(copy.bytes().constData() == buffer, "an undo copied the whole text");
    }

    // Most of a long text replaced: its old bytes are kept as they lay, not copied, and let go
    // at the next change.
    void mostOfTheTextReplacedKeepsTheOldBuffer()
    {
        QTextDocument document;
        DocumentBytes copy(&document);
        copy.replaceDocument(longChapterBytes(), [&] { document.setPlainText(longChapterText()); });
        const char *buffer = copy.bytes().constData();

        perform(document, QStringLiteral("select all, type"), 0, 0, QStringLiteral("x"));
        QCOMPARE(copy.bytes(), QByteArray("x"));
        QCOMPARE(copy.takeRemovedCharacters(), 3 + LongParagraph + 2);
        QByteArray before = copy.bytesBeforeLastChange();
        QCOMPARE(before, longChapterBytes());
        QVERIFY2(before.constData() == buffer, "the old text was copied");

        perform(document, QStringLiteral("type"), 1, 0, QStringLiteral("y"));
        QCOMPARE(copy.bytesBeforeLastChange(), QByteArray("x"));
        QVERIFY2(before.isDetached(), "the old text is still held after the next change");
    }

    // An edit made while the document announces another one: the bytes before and the removed
    // characters are those of both edits together, compared with the bytes last announced.
    void editWhileTheDocumentAnnouncesKeepsTheBytesBefore_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("removed");
        QTest::newRow("a letter typed") << "type"
                                        << "z" << QByteArray("1\r\n2za\r\nb\r\nc") << 0;
        QTest::newRow("a letter deleted") << "delete"
                                          << "" << QByteArray("1\r\n2\r\nb\r\nc") << 1;
    }
    void editWhileTheDocumentAnnouncesKeepsTheBytesBefore()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QByteArray, after);
        QFETCH(int, removed);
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
        perform(document, edit, 0, 0, text);
        QCOMPARE(copy.bytes(), after);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(copy.bytesBeforeLastChange(), QByteArray("a\r\nb\r\nc"));
        QCOMPARE(copy.takeRemovedCharacters(), removed);
    }

private:
    // A chapter long enough that copying it would show: two short paragraphs around a long one.
    static constexpr int LongParagraph = 300 * 1024;
    static QString longChapterText()
    {
        return QStringLiteral("第一\n") + QString(LongParagraph, QLatin1Char('z')) +
               QStringLiteral("\n末");
    }
    static QByteArray longChapterBytes()
    {
        return QByteArray("\xb5\xda\xd2\xbb\r\n") + QByteArray(LongParagraph, 'z') +
               QByteArray("\r\n\xc4\xa9");
    }
};

QTEST_MAIN(TestDocumentBytes)
#include "tst_documentbytes.moc"
