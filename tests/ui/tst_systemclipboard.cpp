#include "platform/clipboardownercheck.h"
#include "tests/support/failuremessage.h"
#include "ui/systemclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <memory>

// An owner check with a fixed finding, counting how often it was asked and about which.
class FakeOwnerCheck : public ClipboardOwnerCheck
{
public:
    bool silent = false;
    int checks = 0;
    Selection asked = Selection::Clipboard;

    bool ownerIsSilent(Selection selection) override
    {
        ++checks;
        asked = selection;
        return silent;
    }
};

// The desktop's clipboard as other programs meet it: ordinary Unicode text with LF breaks.
class TestSystemClipboard : public QObject
{
    Q_OBJECT

private:
    static QClipboard &desktop() { return *QGuiApplication::clipboard(); }

private Q_SLOTS:
    void putGivesOtherProgramsOrdinaryText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("abc") << QStringLiteral("abc");
        QTest::newRow("CR LF becomes LF") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n");
        QTest::newRow("chinese") << QByteArray("\xb5\xda\xd2\xbb\xd5\xc2")
                                 << QStringLiteral("第一章");
        QTest::newRow("four-byte form")
            << QByteArray("\x94\x39\xfc\x36") << QStringLiteral("\U0001F600");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void putGivesOtherProgramsOrdinaryText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        SystemClipboard clipboard;
        clipboard.putText(bytes);
        const QMimeData *data = desktop().mimeData();
        QVERIFY(data->hasText());
        QCOMPARE(data->text(), text);
    }

    // Every form the clipboard held before is gone, a picture included.
    void putDiscardsEverything()
    {
        // The clipboard takes the holder over.
        auto *data = new QMimeData; // NOLINT(cppcoreguidelines-owning-memory)
        data->setImageData(QImage(4, 4, QImage::Format_RGB32));
        data->setHtml(QStringLiteral("<b>old</b>"));
        desktop().setMimeData(data);
        SystemClipboard().putText(QByteArray("new"));
        QCOMPARE(desktop().mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(desktop().mimeData()->text(), QStringLiteral("new"));
    }

    // A holder that does not answer is a clipboard that cannot be opened: the read stops
    // before Qt is asked, which would wait for the holder and then find nothing.
    void getFailsWhileTheHolderIsSilent()
    {
        desktop().setText(QStringLiteral("held"));
        FakeOwnerCheck owner;
        owner.silent = true;
        SystemClipboard clipboard(&owner);
        QCOMPARE(messageOf([&] { clipboard.getText(); }), QStringLiteral("Cannot open clipboard"));
        QCOMPARE(owner.checks, 1);
        QCOMPARE(owner.asked, ClipboardOwnerCheck::Selection::Clipboard);
        QCOMPARE(desktop().text(), QStringLiteral("held"));
    }

    // A holder that answers, or none at all, leaves the read to Qt; placing text asks nobody,
    // since taking the clipboard over needs no answer from its holder.
    void answeringHolderIsRead()
    {
        desktop().setText(QStringLiteral("a\nb"));
        FakeOwnerCheck owner;
        SystemClipboard clipboard(&owner);
        QCOMPARE(clipboard.getText(), QByteArray("a\r\nb"));
        QCOMPARE(owner.checks, 1);
        owner.silent = true;
        clipboard.putText(QByteArray("new"));
        QCOMPARE(owner.checks, 1);
        QCOMPARE(desktop().text(), QStringLiteral("new"));
    }

    // Each of the two clipboards is asked about its own holder: a middle click must not go
    // by what the copy-and-paste clipboard's holder does, nor the reverse.
    void eachClipboardAsksAboutItsOwnHolder()
    {
        FakeOwnerCheck owner;
        owner.silent = true;
        SystemClipboard clipboard(&owner);
        QVERIFY(clipboard.selectionHolderIsSilent());
        QCOMPARE(owner.asked, ClipboardOwnerCheck::Selection::Primary);
        QVERIFY(clipboard.holderIsSilent());
        QCOMPARE(owner.asked, ClipboardOwnerCheck::Selection::Clipboard);
        owner.silent = false;
        QVERIFY(!clipboard.selectionHolderIsSilent());
        QCOMPARE(owner.checks, 3);
    }

    // The form shared by the Copy command and the editor's own copy: plain text alone.
    void plainTextDataHoldsTextAlone()
    {
        const std::unique_ptr<QMimeData> data(
            SystemClipboard::plainTextData(QByteArray("\xb5\xda\r\nx\r\n")));
        QCOMPARE(data->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(data->data(QStringLiteral("text/plain")), QByteArray("\xe7\xac\xac\nx\n"));
    }

    void getTakesOtherProgramsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF becomes CR LF") << QStringLiteral("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR LF stays one break") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone CR is a break") << QStringLiteral("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("chinese") << QStringLiteral("第一章")
                                 << QByteArray("\xb5\xda\xd2\xbb\xd5\xc2");
        QTest::newRow("outside code page 936")
            << QStringLiteral("\U0001F600") << QByteArray("\x94\x39\xfc\x36");
        QTest::newRow("cut at the first NUL")
            << QString::fromUtf16(u"ab\0cd\0e", 7) << QByteArray("ab");
        QTest::newRow("NUL first") << QString::fromUtf16(u"\0ab", 3) << QByteArray();
        QTest::newRow("empty text") << QString() << QByteArray();
    }
    void getTakesOtherProgramsText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        desktop().setText(text);
        QCOMPARE(SystemClipboard().getText(), bytes);
    }

    void getWithoutTextIsEmpty_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("picture only") << "picture";
        QTest::newRow("nothing") << "nothing";
        // What an X clipboard that nobody holds gives.
        QTest::newRow("data without any form") << "no forms";
    }
    void getWithoutTextIsEmpty()
    {
        QFETCH(QString, held);
        desktop().setText(QStringLiteral("earlier"));
        if (held == QLatin1String("picture"))
            desktop().setImage(QImage(4, 4, QImage::Format_RGB32));
        else if (held == QLatin1String("no forms"))
            desktop().setMimeData(new QMimeData); // NOLINT(cppcoreguidelines-owning-memory)
        else
            desktop().clear();
        QCOMPARE(SystemClipboard().getText(), QByteArray());
    }

    // What this program places it reads back byte for byte, bytes that form no character too.
    void putThenGetGivesTheBytesBack_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lines") << QByteArray("abc\r\n\r\ndef\r\n");
        QTest::newRow("lone LF and CR") << QByteArray("a\nb\rc\n\r");
        QTest::newRow("broken pair") << QByteArray("\xb5\xda\x81");
        QTest::newRow("0x80 and 0xFF") << QByteArray("\x80\xff");
    }
    void putThenGetGivesTheBytesBack()
    {
        QFETCH(QByteArray, bytes);
        SystemClipboard clipboard;
        clipboard.putText(bytes);
        QCOMPARE(clipboard.getText(), bytes);
    }
};

QTEST_MAIN(TestSystemClipboard)
#include "tst_systemclipboard.moc"
