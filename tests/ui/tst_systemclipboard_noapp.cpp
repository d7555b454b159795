/*
 * Checks that with no GUI application, both putText and getText of SystemClipboard fail with the
 * message "Cannot open clipboard", read through messageOf.
 */
#include "tests/support/failuremessage.h"
#include "ui/systemclipboard.h"

#include <QTest>

// Without a GUI application there is no desktop clipboard to open.
class TestSystemClipboardWithoutGui : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothOperationsFail_data()
    {
        QTest::addColumn<bool>("put");
        QTest::newRow("put") << true;
        QTest::newRow("get") << false;
    }
    void bothOperationsFail()
    {
        QFETCH(bool, put);
        SystemClipboard clipboard;
        QCOMPARE(messageOf([&] {
                     if (put)
                         clipboard.putText(QByteArray("x"));
                     else
                         clipboard.getText();
                 }),
                 QStringLiteral("Cannot open clipboard"));
    }
};

// Only a QCoreApplication is started, so no desktop clipboard exists for either operation.
QTEST_GUILESS_MAIN(TestSystemClipboardWithoutGui)
#include "tst_systemclipboard_noapp.moc"
