#include "app/commandline.h"

#include <QTest>

#include <string>
#include <vector>

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reply_data();
    void reply();
};

void TestCommandLine::reply_data()
{
    QTest::addColumn<QStringList>("arguments");
    // "help", "version" or empty for no reply (the program starts).
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("--help") << QStringList{"--help"} << "help";
    QTest::newRow("-h") << QStringList{"-h"} << "help";
    QTest::newRow("--version") << QStringList{"--version"} << "version";
    QTest::newRow("-v") << QStringList{"-v"} << "version";
    QTest::newRow("after an ignored argument") << QStringList{"notes.txt", "-v"} << "version";
    QTest::newRow("the first one wins") << QStringList{"-v", "--help"} << "version";
    QTest::newRow("Qt's option and its value") << QStringList{"-platform", "xcb", "-h"} << "help";
    QTest::newRow("other arguments are ignored")
        << QStringList{"--verbose", "-hv", "help", "--help=all", "-V", "-H"} << QString();
    QTest::newRow("after --") << QStringList{"--", "--help"} << QString();
}

void TestCommandLine::reply()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    std::vector<std::string> owned{"qinghe-novel"};
    for (const QString &argument : std::as_const(arguments))
        owned.push_back(argument.toStdString());
    std::vector<const char *> argv;
    argv.reserve(owned.size() + 1);
    for (const std::string &argument : owned)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    const std::optional<std::string> reply =
        commandLineReply(int(owned.size()), argv.data(), "9.8.7.6");
    if (expected.isEmpty()) {
        QVERIFY2(!reply, reply ? reply->c_str() : "");
        return;
    }
    QVERIFY(reply);
    if (expected == QLatin1String("version")) {
        QCOMPARE(QString::fromStdString(*reply), QStringLiteral("qinghe-novel 9.8.7.6\n"));
    } else {
        const QString text = QString::fromStdString(*reply);
        QVERIFY2(text.startsWith(QLatin1String("Usage: qinghe-novel")), qPrintable(text));
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        for (const char *option : {"-h, --help", "-v, --version"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
