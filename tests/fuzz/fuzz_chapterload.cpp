// Loads arbitrary bytes as a chapter file into the real editor and saves them back.
//
// What the chapter code promises for any file, checked on every input:
// - the load leaves the file alone and gives the editor the file's bytes with every line break
//   made CR LF (a lead byte of a double-byte character takes the byte after it along, so that
//   byte is never a line break), nothing else changed, nothing lost;
// - the editor's document, encoded afresh, gives exactly those bytes;
// - a save writes exactly those bytes; loading the saved file gives the same editor text and
//   loading it once more changes nothing;
// - the load raises one change event when it changes the editor, none otherwise;
// - typing after the load keeps the editor's bytes, and the auto-saved file, equal to the
//   document.
// A broken promise prints what differs and aborts, so libFuzzer keeps the input as a crash
// file; running this program on that file alone shows the same report.

#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterhistory.h"
#include "chapters/chapterswitcher.h"
#include "chapters/historykeeper.h"
#include "chapters/versionchooser.h"
#include "failure/failure.h"
#include "text/documentbytes.h"
#include "text/linebreaks.h"
#include "ui/tbsskinmemo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

QTemporaryDir *workDir = nullptr;
TbsSkinMemo *memo = nullptr;
TbsSkinMemo *secondMemo = nullptr;
// Nothing but the loop itself writes the chapter files: nobody is ever asked to choose.
class NeverAsked : public VersionChooser
{
public:
    Choice chooseVersion(const Question &) override
    {
        std::fprintf(stderr, "the chapter file changed under the editor\n");
        std::abort();
    }
};
NeverAsked neverAsked;
ChapterHistory *history = nullptr;
HistoryKeeper *historyKeeper = nullptr;
// The chapter logic of the current input; none while the editors are emptied between inputs.
std::optional<ChapterSwitcher> switcher;
// Change events raised by each editor since the counter was last reset.
BackgroundSync *saveSync = nullptr;
int memoChanges = 0;
int secondMemoChanges = 0;
QByteArray currentInput;

void printBytes(const char *label, const QByteArray &bytes)
{
    constexpr qsizetype Shown = 256;
    std::fprintf(stderr, "  %s (%lld bytes):", label, static_cast<long long>(bytes.size()));
    for (qsizetype i = 0; i < qMin(bytes.size(), Shown); ++i)
        std::fprintf(stderr, " %02x", static_cast<unsigned>(static_cast<uchar>(bytes[i])));
    std::fprintf(stderr, bytes.size() > Shown ? " ...\n" : "\n");
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "\nfuzz_chapterload: broken promise: %s\n", what);
    printBytes("input", currentInput);
    std::fflush(stderr);
    std::abort();
}

void expectBytes(const char *what, const QByteArray &expected, const QByteArray &actual)
{
    if (expected == actual)
        return;
    qsizetype at = 0;
    while (at < qMin(expected.size(), actual.size()) && expected[at] == actual[at])
        ++at;
    std::fprintf(stderr, "\nfuzz_chapterload: broken promise: %s (first difference at byte %lld)\n",
                 what, static_cast<long long>(at));
    printBytes("input", currentInput);
    printBytes("expected", expected);
    printBytes("actual", actual);
    std::fflush(stderr);
    std::abort();
}

// Runs a chapter operation; no input may make one fail in a working chapter folder.
void mustSucceed(const char *operation, const std::function<void()> &work)
{
    try {
        work();
    } catch (const Failure &failure) {
        std::fprintf(stderr, "\nfuzz_chapterload: %s failed: %s\n", operation, failure.what());
        fail("a chapter operation failed");
    }
}

// The line-break table written out plainly, independent of LineBreaks::normalize.
QByteArray crLfBreaks(const QByteArray &file)
{
    QByteArray out;
    const qsizetype size = file.size();
    qsizetype i = 0;
    while (i < size) {
        const auto byte = static_cast<uchar>(file[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < size) {
            out.append(file.sliced(i, 2));
            i += 2;
        } else if (byte == '\r' && i + 1 < size && file[i + 1] == '\n') {
            out.append("\r\n");
            i += 2;
        } else if (byte == '\r' || byte == '\n') {
            out.append("\r\n");
            ++i;
        } else {
            out.append(char(byte));
            ++i;
        }
    }
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("a chapter file cannot be read back");
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("the input cannot be written as a chapter file");
}

// The editor's document encoded afresh, paragraph by paragraph, as a newly built mirror does.
QByteArray documentBytes(TbsSkinMemo &editor)
{
    const DocumentBytes fresh(editor.document());
    return fresh.bytes();
}

// libFuzzer reads its arguments only after LLVMFuzzerInitialize, which moves the process into
// a temporary folder because the chapter files live relative to the current directory. Corpus
// folders, input files and artifact paths given relative to the starting folder are made
// absolute first, and crash files go to the starting folder unless told otherwise.
void anchorPaths(int *argc, char ***argv, const QByteArray &startDir)
{
    static std::vector<QByteArray> storage;
    static std::vector<char *> anchored;
    const auto absolute = [&startDir](const QByteArray &path) {
        return path.startsWith('/') ? path : startDir + '/' + path;
    };
    bool artifactPrefix = false;
    storage.reserve(size_t(*argc) + 1);
    for (int i = 0; i < *argc; ++i) {
        QByteArray arg((*argv)[i]);
        if (i > 0 && !arg.startsWith('-')) {
            arg = absolute(arg);
        } else {
            for (const QByteArray flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
                if (arg.startsWith(flag))
                    arg = flag + absolute(arg.mid(flag.size()));
            }
            artifactPrefix = artifactPrefix || arg.startsWith("-artifact_prefix=");
        }
        storage.push_back(arg);
    }
    if (!artifactPrefix)
        storage.push_back("-artifact_prefix=" + startDir + '/');
    for (QByteArray &arg : storage)
        anchored.push_back(arg.data());
    anchored.push_back(nullptr);
    *argc = int(storage.size());
    *argv = anchored.data();
}

void removeWorkDir()
{
    QDir::setCurrent(QDir::tempPath());
    delete workDir;
    workDir = nullptr;
}

} // namespace

// fontconfig keeps a few blocks from its first font lookup without a pointer to them; they are
// not this program's and would stop every run at its first laid-out text.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    anchorPaths(argc, argv, QFile::encodeName(QDir::currentPath()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps argc by reference for the application's life; libFuzzer's own arguments are not
    // Qt's business.
    static int qtArgc = 1;
    static char name[] = "fuzz_chapterload";
    static char *qtArgv[] = {name, nullptr};
    new QApplication(qtArgc, qtArgv); // lives until the process ends

    workDir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/fuzz_chapterload-XXXXXX"));
    if (!workDir->isValid() || !QDir::setCurrent(workDir->path()) || !QDir().mkdir(ChapterFolder)) {
        std::fprintf(stderr, "fuzz_chapterload: cannot set up a working folder\n");
        std::exit(1);
    }
    std::atexit(removeWorkDir);

    saveSync = new BackgroundSync; // lives until the process ends, as the editors do
    history =
        new ChapterHistory(QDir::currentPath() + QStringLiteral("/history"), chapterFolderPath());
    historyKeeper = new HistoryKeeper(*history);
    memo = new TbsSkinMemo;
    secondMemo = new TbsSkinMemo;
    // Wired once: connections made and dropped per input would leave Qt's lazily freed
    // connection records behind each time, and libFuzzer would run a leak check after each.
    // The editor's change event reaches the auto-save as in the main window.
    QObject::connect(memo, &TbsSkinMemo::changed, [] {
        ++memoChanges;
        if (switcher)
            mustSucceed("the auto-save", [] { switcher->Memo1Change(); });
    });
    QObject::connect(secondMemo, &TbsSkinMemo::changed, [] { ++secondMemoChanges; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    currentInput = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray expected = crLfBreaks(currentInput);
    expectBytes("LineBreaks::normalize differs from the line-break table", expected,
                LineBreaks::normalize(currentInput));

    const QString chapter1 = chapterFilePath(1);
    const QString chapter2 = chapterFilePath(2);
    writeFile(chapter1, currentInput);
    QFile::remove(chapter2);
    // Every input starts from empty editors, so that a crash file reproduces on its own.
    switcher.reset();
    memo->clear();
    secondMemo->clear();

    // Open the chapter as the chapter button does.
    switcher.emplace(*memo, *saveSync, neverAsked, *historyKeeper);
    memoChanges = 0;
    mustSucceed("the load", [] { switcher->SwitchToChapter(1); });
    if (switcher->state().CurrentChapter != 1 || !switcher->state().AutoSaveArmed)
        fail("the chapter switch did not make chapter 1 current with auto-save armed");
    if (memoChanges != (expected.isEmpty() ? 0 : 1))
        fail("the load into the empty editor did not raise exactly one change event");
    expectBytes("the load changed the chapter file", currentInput, readFile(chapter1));
    expectBytes("the editor's bytes after the load", expected, memo->text());
    expectBytes("the editor's document encoded afresh after the load", expected,
                documentBytes(*memo));

    // Save into another chapter's file, then load that into a second editor.
    mustSucceed("the save", [&] { SaveChapterFile(2, *memo, *saveSync); });
    const QByteArray saved = readFile(chapter2);
    expectBytes("the saved file", expected, saved);
    mustSucceed("the second load", [&] { LoadChapterFile(2, *secondMemo); });
    expectBytes("the second editor's bytes", saved, secondMemo->text());
    if (secondMemo->toPlainText() != memo->toPlainText())
        fail("loading the saved file gives another editor text");
    secondMemoChanges = 0;
    mustSucceed("the repeated load", [&] { LoadChapterFile(2, *secondMemo); });
    if (secondMemoChanges != 0 || secondMemo->text() != saved)
        fail("loading the same file again changed the editor");

    // Type one character at the end of a paragraph picked by the input: the mirror must place
    // it by the paragraph lengths it took from the loaded bytes, and the auto-save writes it.
    const int blocks = memo->document()->blockCount();
    const QTextBlock block = memo->document()->findBlockByNumber(int(size % uint(blocks)));
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    memoChanges = 0;
    cursor.insertText(QStringLiteral("x"));
    if (memoChanges != 1)
        fail("typing one character did not raise exactly one change event");
    const QByteArray typed = documentBytes(*memo);
    expectBytes("the editor's bytes after typing", typed, memo->text());
    expectBytes("the auto-saved file after typing", typed, readFile(chapter1));
    if (typed.size() != expected.size() + 1)
        fail("typing one character did not add one byte");

    // The editors post events of their own (scroll bar adjustments); the program's event loop
    // would deliver them now, and left waiting they would pile up from input to input.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
