/*
 * Checks two functions that read the program's command line. commandLineReply takes argc, argv and
 * a version string, and returns the text to print for a help or version request, or nothing when
 * the program should start. qtArguments returns the argv that Qt gets: the program name, only the
 * -platform and -display options with their values, then a null pointer. CommandLine builds an
 * argv in the shape main() receives from a QStringList, so both functions can be tested with the
 * same input.
 */
#include "app/commandline.h"

#include <QTest>

#include <string>
#include <vector>

// A program's command line as main() gets it: its name, the arguments, a null pointer.
class CommandLine
{
public:
    // The program name goes first, so argc is one more than the number of arguments. For example,
    // {"-h"} gives argc 2 and argv {"qinghe-novel", "-h", nullptr}.
    explicit CommandLine(const QStringList &arguments)
    {
        m_owned.emplace_back("qinghe-novel");
        for (const QString &argument : arguments)
            m_owned.push_back(argument.toStdString());
        m_argv.reserve(m_owned.size() + 1);
        // Pointers are taken only after m_owned has stopped growing. If the vector grew later it
        // could move the strings and leave these pointers dangling.
        for (std::string &argument : m_owned)
            m_argv.push_back(argument.data());
        // The trailing null matches main()'s argv[argc] == nullptr. It is not counted in argc().
        m_argv.push_back(nullptr);
    }

    // Counts the owned strings, so the terminator in m_argv is excluded.
    int argc() const { return int(m_owned.size()); }
    char **argv() { return m_argv.data(); }

private:
    // Owns the text that every m_argv pointer points into, so argv() stays valid only as long as
    // this object lives.
    std::vector<std::string> m_owned;
    std::vector<char *> m_argv;
};

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reply_data();
    void reply();
    void qtSeesOnlyPlatformAndDisplay_data();
    void qtSeesOnlyPlatformAndDisplay();
};

// Each row pairs the arguments after the program name with the reply they should produce.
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
    // Unrecognised arguments before an option do not stop the search for it.
    QTest::newRow("after an ignored argument") << QStringList{"notes.txt", "-v"} << "version";
    // Only the first recognised option decides the reply. Later ones are not read.
    QTest::newRow("the first one wins") << QStringList{"-v", "--help"} << "version";
    // "-platform xcb" is skipped, and the "-h" after it still asks for help.
    QTest::newRow("Qt's option and its value") << QStringList{"-platform", "xcb", "-h"} << "help";
    // Only the exact spellings count. Combined flags, "=" values, a bare word and upper-case
    // letters are not recognised.
    QTest::newRow("other arguments are ignored")
        << QStringList{"--verbose", "-hv", "help", "--help=all", "-V", "-H"} << QString();
    // Anything after "--" is not treated as an option.
    QTest::newRow("after --") << QStringList{"--", "--help"} << QString();
}

// The version reply is compared exactly: name, space, version, newline. The help text is only
// checked for its start, a final newline and both option spellings.
void TestCommandLine::reply()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    CommandLine line(arguments);
    const std::optional<std::string> reply = commandLineReply(line.argc(), line.argv(), "9.8.7.6");
    if (expected.isEmpty()) {
        // On failure this prints the unexpected reply, so a wrongly recognised argument shows what
        // it produced.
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

// Each row gives the full argument list and the part of it, in order, that Qt should still see.
void TestCommandLine::qtSeesOnlyPlatformAndDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("platform and display") << QStringList{"-platform", "xcb", "-display", ":3"}
                                          << QStringList{"-platform", "xcb", "-display", ":3"};
    QTest::newRow("with two dashes") << QStringList{"--platform", "offscreen", "--display", ":1"}
                                     << QStringList{"--platform", "offscreen", "--display", ":1"};
    // All of these Qt window options are dropped, together with their values, such as "HELLO" and
    // "fusion".
    QTest::newRow("Qt's window options") << QStringList{"-qwindowtitle",
                                                        "HELLO",
                                                        "-qwindowgeometry",
                                                        "300x200+10+10",
                                                        "-reverse",
                                                        "-style",
                                                        "fusion",
                                                        "-stylesheet",
                                                        "x.qss",
                                                        "-geometry",
                                                        "1x1",
                                                        "-title",
                                                        "T",
                                                        "-qwindowicon",
                                                        "i.png",
                                                        "-session",
                                                        "s",
                                                        "-widgetcount",
                                                        "-platformtheme",
                                                        "gtk3"}
                                         << QStringList();
    // Order is kept. "-platform" at the very end has no value, so it is dropped as well.
    QTest::newRow("mixed, in order")
        << QStringList{"notes.txt", "-reverse", "-display", ":2", "-qwindowtitle", "-platform"}
        << QStringList{"-display", ":2"};
    // "-qwindowtitle" does not take the following "-platform" as its value, so "-platform x" is
    // still kept.
    QTest::newRow("a value is not an option")
        << QStringList{"-qwindowtitle", "-platform", "x"} << QStringList{"-platform", "x"};
    QTest::newRow("without its value") << QStringList{"-platform"} << QStringList();
    QTest::newRow("after --") << QStringList{"--", "-platform", "xcb"} << QStringList();
}

// Checks both the shape of the returned array and its contents.
void TestCommandLine::qtSeesOnlyPlatformAndDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kept);

    CommandLine line(arguments);
    const std::vector<char *> qt = qtArguments(line.argc(), line.argv());
    QVERIFY(!qt.empty());
    QCOMPARE(qt.back(), nullptr);
    // This compares pointers, not text, so the program-name entry must be argv's own pointer
    // rather than a copy.
    QCOMPARE(qt.front(), line.argv()[0]);
    QStringList actual;
    // Skips the program name at index 0 and the null at the end. With only those two entries the
    // loop body never runs.
    for (std::size_t i = 1; i + 1 < qt.size(); ++i)
        actual << QString::fromLocal8Bit(qt[i]);
    QCOMPARE(actual, kept);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
