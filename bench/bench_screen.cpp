// Times what a writer sees: from a key pressed on the X server (XTest) to the first repaint of
// the editor's window after it (XDamage), for this program and for other editors side by side,
// each on an X server of its own so that no window covers another and no focus is shared. Also
// counts, per keystroke, the processor time of the editor's process (all its threads) and the
// bytes it sends toward the disk, and its memory once the text is loaded.
// bench/compare-editors.sh starts the servers and the editors and runs this; by hand:
//
//   bench_screen chapter BYTES GBK-FILE UTF8-FILE
//       writes a Chinese chapter of BYTES bytes in code page 936 with CR LF line breaks, and
//       the same text in UTF-8 with LF
//   bench_screen xsettings DISPLAY
//       waits until DISPLAY has an XSETTINGS manager (the editors read caret blinking there)
//   bench_screen measure [--label TEXT] [--keys N] [--block N] [--quiet-ms N]
//                        [--size-of NAME] EDITOR...
//       EDITOR is NAME,DISPLAY,PID,FILE,SAVE with SAVE "auto" (the editor writes FILE itself)
//       or "ctrl+s"; prints one Markdown table row per editor. The first key typed after the
//       load (and the click and Ctrl+End) is also given on its own: work an editor puts off
//       from loading a text until its first edit shows there.
#include "text/codepage.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void fail(const std::string &message)
{
    throw std::runtime_error(message);
}

// ---- The chapter -------------------------------------------------------------------------

// A chapter as a novel has it: indented paragraphs of a few sentences, commas every few
// characters, common hanzi (GB2312 level 1). The same seed gives the same text every run; the
// last paragraph has no line break after it, so typing at the end continues a paragraph.
QByteArray chineseChapter(qsizetype bytes)
{
    static const char indent[] = "\xa1\xa1\xa1\xa1"; // two ideographic spaces
    static const char comma[] = "\xa3\xac";
    static const char fullStop[] = "\xa1\xa3";
    QRandomGenerator random(936);
    QByteArray text;
    text.reserve(bytes + 4096);
    while (text.size() < bytes) {
        if (!text.isEmpty())
            text.append("\r\n");
        text.append(indent);
        const int sentences = 2 + random.bounded(7);
        for (int sentence = 0; sentence < sentences; ++sentence) {
            const int clauses = 1 + random.bounded(4);
            for (int clause = 0; clause < clauses; ++clause) {
                if (clause > 0)
                    text.append(comma);
                for (int i = 4 + random.bounded(9); i > 0; --i) {
                    text.append(char(0xb0 + random.bounded(0xd7 - 0xb0)));
                    text.append(char(0xa1 + random.bounded(0xff - 0xa1)));
                }
            }
            text.append(fullStop);
        }
    }
    // Cut at a character: every character here is two bytes, each line break too.
    text.truncate(bytes - bytes % 2);
    while (text.endsWith("\r\n"))
        text.chop(2);
    return text;
}

void writeFile(const char *path, const QByteArray &bytes)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        fail(std::string("cannot write ") + path);
}

int writeChapters(const char *bytes, const char *gbkPath, const char *utf8Path)
{
    const QByteArray chapter = chineseChapter(std::stoll(bytes));
    writeFile(gbkPath, chapter);
    writeFile(utf8Path, CodePage::decode(chapter).toUtf8());
    return 0;
}

// ---- The editor's process ----------------------------------------------------------------

std::string readText(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processor time of every thread of the process, in nanoseconds: the scheduler's own
// account, which unlike the process's clock ticks is exact for a block of a few keys.
long long processorNanoseconds(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR *tasks = opendir(folder.c_str());
    if (!tasks)
        fail("the editor's process " + std::to_string(pid) + " has ended");
    long long total = 0;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream in(folder + "/" + task->d_name + "/schedstat");
        long long running = 0;
        if (in >> running)
            total += running;
    }
    closedir(tasks);
    return total;
}

// A field of /proc/PID/io or /proc/PID/status ("write_bytes:", "VmRSS:").
long long procField(pid_t pid, const char *file, const std::string &name)
{
    std::istringstream text(readText("/proc/" + std::to_string(pid) + "/" + file));
    std::string line;
    while (std::getline(text, line))
        if (line.rfind(name, 0) == 0)
            return std::stoll(line.substr(name.size()));
    fail(std::string("no ") + name + " in /proc/" + std::to_string(pid) + "/" + file);
}

long long bytesTowardDisk(pid_t pid)
{
    return procField(pid, "io", "write_bytes:");
}

long long residentKiB(pid_t pid)
{
    return procField(pid, "status", "VmRSS:");
}

// ---- One editor on its X server ----------------------------------------------------------

struct Editor
{
    std::string name;
    std::string display;
    pid_t pid = 0;
    std::string file;
    bool savesItself = true;

    Display *x = nullptr;
    Window window = None;
    Damage damage = None;
    int damageEventBase = 0;
    std::vector<double> latencies;
    long long processorNs = 0;
    long long diskBytes = 0;
    long long rssKiB = 0;
    std::string typed;
    int unquietKeys = 0;

    Editor() = default;
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;
    ~Editor()
    {
        if (x)
            XCloseDisplay(x);
    }
};

std::unique_ptr<Editor> parseEditor(const std::string &entry)
{
    std::vector<std::string> parts;
    std::istringstream in(entry);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    if (parts.size() != 5 || (parts[4] != "auto" && parts[4] != "ctrl+s"))
        fail("an editor is NAME,DISPLAY,PID,FILE,auto|ctrl+s, not " + entry);
    auto editor = std::make_unique<Editor>();
    editor->name = parts[0];
    editor->display = parts[1];
    editor->pid = pid_t(std::stol(parts[2]));
    editor->file = parts[3];
    editor->savesItself = parts[4] == "auto";
    return editor;
}

Display *openDisplay(const std::string &name)
{
    Display *x = XOpenDisplay(name.c_str());
    if (!x)
        fail("cannot open the X display " + name);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &event, &error, &major, &minor))
        fail(name + " has no XTEST extension");
    return x;
}

long windowPid(Display *x, Window window)
{
    const Atom property = XInternAtom(x, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(x, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<const long *>(data);
    if (data)
        XFree(data);
    return pid;
}

// The editor's largest shown top-level window. Without a window manager top-level windows are
// the root's children; the toolkits keep small helper windows there too.
Window findWindow(Display *x, pid_t pid)
{
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    Window best = None;
    long bestArea = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(x, children[i], &attributes) ||
                attributes.map_state != IsViewable || windowPid(x, children[i]) != pid)
                continue;
            const long area = long(attributes.width) * attributes.height;
            if (area > bestArea) {
                best = children[i];
                bestArea = area;
            }
        }
        XFree(children);
    }
    return best;
}

// Discards the events that have come; tells whether one of them was a damage report.
bool drainEvents(Editor &editor)
{
    bool damaged = false;
    while (XPending(editor.x)) {
        XEvent event;
        XNextEvent(editor.x, &event);
        if (event.type == editor.damageEventBase + XDamageNotify)
            damaged = true;
    }
    return damaged;
}

// Waits until the window reports damage or the deadline passes; false when it passed.
bool waitForDamage(Editor &editor, Clock::time_point deadline)
{
    for (;;) {
        if (drainEvents(editor))
            return true;
        const double left = millisecondsBetween(Clock::now(), deadline);
        if (left <= 0)
            return false;
        pollfd connection{ConnectionNumber(editor.x), POLLIN, 0};
        ::poll(&connection, 1, int(std::ceil(left)));
    }
}

// Empties the window's damage. A report may only be trusted as new once the server has
// handled the subtraction with none pending from before it; until then it starts again.
void clearDamage(Editor &editor)
{
    do {
        drainEvents(editor);
        XDamageSubtract(editor.x, editor.damage, None, None);
        XSync(editor.x, False);
    } while (drainEvents(editor));
}

// Waits until the window has shown nothing new for `quiet`; false if that did not happen
// within `limit` (something on it keeps changing).
bool waitForQuietWindow(Editor &editor, milliseconds quiet, milliseconds limit)
{
    const Clock::time_point giveUp = Clock::now() + limit;
    for (;;) {
        clearDamage(editor);
        if (!waitForDamage(editor, Clock::now() + quiet))
            return true;
        if (Clock::now() > giveUp)
            return false;
    }
}

// Waits until the process has stopped working (its threads use under a tenth of a processor
// and write nothing) and its window has stopped changing, for `quiet` on end. Some work never
// stops: FocusWriter checks the spelling of a long text in the background for many minutes, at
// a few hundredths of a processor, without repainting.
void waitForRest(Editor &editor, milliseconds quiet, milliseconds limit, const char *what)
{
    const Clock::time_point giveUp = Clock::now() + limit;
    const milliseconds step(50);
    Clock::time_point since = Clock::now();
    long long processor = processorNanoseconds(editor.pid);
    long long disk = bytesTowardDisk(editor.pid);
    clearDamage(editor);
    while (Clock::now() - since < quiet) {
        if (Clock::now() > giveUp)
            fail(editor.name + " did not come to rest " + what);
        const bool damaged = waitForDamage(editor, Clock::now() + step);
        if (damaged)
            clearDamage(editor);
        const long long nowProcessor = processorNanoseconds(editor.pid);
        const long long nowDisk = bytesTowardDisk(editor.pid);
        const double busy = double(nowProcessor - processor) / 1e6 / double(step.count());
        if (damaged || busy > 0.1 || nowDisk != disk)
            since = Clock::now();
        processor = nowProcessor;
        disk = nowDisk;
    }
}

KeyCode keyCodeOf(Display *x, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(x, symbol);
    if (code == 0)
        fail("the X server's keyboard has no key for symbol " + std::to_string(symbol));
    return code;
}

void pressAndRelease(Display *x, KeyCode code)
{
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
}

// Ctrl with a key, as a user presses it.
void pressWithControl(Display *x, KeySym symbol)
{
    const KeyCode control = keyCodeOf(x, XK_Control_L);
    XTestFakeKeyEvent(x, control, True, CurrentTime);
    pressAndRelease(x, keyCodeOf(x, symbol));
    XTestFakeKeyEvent(x, control, False, CurrentTime);
    XSync(x, False);
}

// Connects to the editor's server, waits for its window and for its text to be loaded, puts the
// caret at the end of the text as a writer would (a click into the text, Ctrl+End) and takes
// its memory.
void attach(Editor &editor)
{
    editor.x = openDisplay(editor.display);
    int errorBase = 0;
    if (!XDamageQueryExtension(editor.x, &editor.damageEventBase, &errorBase))
        fail(editor.display + " has no DAMAGE extension");
    const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(10);
    while ((editor.window = findWindow(editor.x, editor.pid)) == None) {
        if (Clock::now() > giveUp)
            fail(editor.name + " showed no window");
        if (kill(editor.pid, 0) != 0)
            fail(editor.name + " ended before it showed a window");
        std::this_thread::sleep_for(milliseconds(50));
    }
    editor.damage = XDamageCreate(editor.x, editor.window, XDamageReportNonEmpty);
    waitForRest(editor, milliseconds(1000), std::chrono::minutes(10), "after loading");
}

void placeCaretAtEnd(Editor &editor)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(editor.x, editor.window, &attributes);
    const int screen = XScreenNumberOfScreen(attributes.screen);
    XTestFakeMotionEvent(editor.x, screen, attributes.x + attributes.width / 2,
                         attributes.y + attributes.height / 2, CurrentTime);
    XTestFakeButtonEvent(editor.x, 1, True, CurrentTime);
    XTestFakeButtonEvent(editor.x, 1, False, CurrentTime);
    XSync(editor.x, False);
    waitForRest(editor, milliseconds(300), std::chrono::minutes(1), "after the click");
    pressWithControl(editor.x, XK_End);
    waitForRest(editor, milliseconds(1000), std::chrono::minutes(2), "after Ctrl+End");
    editor.rssKiB = residentKiB(editor.pid);
}

void resize(Editor &editor, int width, int height)
{
    XMoveResizeWindow(editor.x, editor.window, 0, 0, unsigned(width), unsigned(height));
    XSync(editor.x, False);
    waitForRest(editor, milliseconds(500), std::chrono::minutes(2), "after resizing");
}

// What is typed: words of lower-case letters and spaces, the same for every editor.
const std::string &typingText()
{
    static const std::string text = "the quick brown fox jumps over the lazy dog ";
    return text;
}

KeySym keySymbolOf(char c)
{
    return c == ' ' ? XK_space : KeySym(XK_a + (c - 'a'));
}

// Types one character and returns the milliseconds until the window's first damage after the
// press. The key is released after that, as a typist's key comes up after the letter shows.
double typeOne(Editor &editor, char c, milliseconds quiet)
{
    const KeyCode code = keyCodeOf(editor.x, keySymbolOf(c));
    if (!waitForQuietWindow(editor, quiet, milliseconds(3000)))
        ++editor.unquietKeys;
    XTestFakeKeyEvent(editor.x, code, True, CurrentTime);
    const Clock::time_point pressed = Clock::now();
    XFlush(editor.x);
    if (!waitForDamage(editor, pressed + std::chrono::minutes(1)))
        fail(editor.name + " showed nothing for a minute after a key");
    const double latency = millisecondsBetween(pressed, Clock::now());
    XTestFakeKeyEvent(editor.x, code, False, CurrentTime);
    XFlush(editor.x);
    editor.typed += c;
    return latency;
}

void typeBlock(Editor &editor, int keys, milliseconds quiet)
{
    const long long processorBefore = processorNanoseconds(editor.pid);
    const long long diskBefore = bytesTowardDisk(editor.pid);
    for (int i = 0; i < keys; ++i) {
        const std::string &text = typingText();
        editor.latencies.push_back(typeOne(editor, text[editor.typed.size() % text.size()], quiet));
    }
    // The work a key leaves for later (a save finished by another thread, a repaint after a
    // spelling check) belongs to the keys too, and must not run into the next editor's turn.
    waitForRest(editor, milliseconds(300), std::chrono::minutes(2), "after typing");
    editor.processorNs += processorNanoseconds(editor.pid) - processorBefore;
    editor.diskBytes += bytesTowardDisk(editor.pid) - diskBefore;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Every key must have reached the end of the text: the file, once saved, ends with what was
// typed (an editor may capitalise or add a final line break).
void checkTyped(Editor &editor)
{
    if (!editor.savesItself) {
        pressWithControl(editor.x, XK_s);
    }
    const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(2);
    std::string tail;
    for (;;) {
        std::ifstream in(editor.file, std::ios::binary | std::ios::ate);
        const std::streamoff size = in.tellg();
        const std::streamoff length = std::min(size, std::streamoff(editor.typed.size()) + 8);
        tail.assign(size_t(std::max<std::streamoff>(length, 0)), '\0');
        in.seekg(size - length);
        in.read(tail.data(), length);
        std::string trimmed = lowered(tail);
        while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
            trimmed.pop_back();
        const std::string expected = lowered(editor.typed);
        if (trimmed.size() >= expected.size() &&
            trimmed.compare(trimmed.size() - expected.size(), expected.size(), expected) == 0)
            return;
        if (Clock::now() > giveUp)
            fail(editor.name + ": " + editor.file + " does not end with the typed keys; it ends " +
                 "with \"" + tail + "\"");
        std::this_thread::sleep_for(milliseconds(200));
    }
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::max<size_t>(rank, 1) - 1];
}

int measure(int argc, char **argv)
{
    std::string label = "?", sizeOf;
    int keys = 400, block = 20;
    milliseconds quiet(120);
    std::vector<std::unique_ptr<Editor>> editors;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--label")
            label = value();
        else if (argument == "--keys")
            keys = std::stoi(value());
        else if (argument == "--block")
            block = std::stoi(value());
        else if (argument == "--quiet-ms")
            quiet = milliseconds(std::stoi(value()));
        else if (argument == "--size-of")
            sizeOf = value();
        else
            editors.push_back(parseEditor(argument));
    }
    if (editors.empty() || keys < 1 || block < 1)
        fail("usage: bench_screen measure [--label TEXT] [--keys N] [--block N] "
             "[--quiet-ms N] [--size-of NAME] NAME,DISPLAY,PID,FILE,auto|ctrl+s ...");

    for (auto &editor : editors)
        attach(*editor);
    // The same outer size for every window, so that each editor has about as much text to show.
    for (auto &reference : editors) {
        if (reference->name != sizeOf)
            continue;
        XWindowAttributes size;
        XGetWindowAttributes(reference->x, reference->window, &size);
        for (auto &editor : editors)
            if (editor != reference)
                resize(*editor, size.width, size.height);
    }
    for (auto &editor : editors) {
        placeCaretAtEnd(*editor);
        XWindowAttributes size;
        XGetWindowAttributes(editor->x, editor->window, &size);
        std::fprintf(stderr, "%s: window %dx%d, %.0f MiB after loading\n", editor->name.c_str(),
                     size.width, size.height, double(editor->rssKiB) / 1024);
    }

    // In turns, a block of keys each, the first editor changing from round to round, so that
    // a slower or busier spell of the machine falls on all of them alike.
    const size_t count = editors.size();
    for (int round = 0, typed = 0; typed < keys; ++round, typed += block) {
        for (size_t turn = 0; turn < count; ++turn)
            typeBlock(*editors[(size_t(round) + turn) % count], std::min(block, keys - typed),
                      quiet);
        if (isatty(STDERR_FILENO))
            std::fprintf(stderr, "\r%s: %d of %d keys", label.c_str(),
                         std::min(typed + block, keys), keys);
    }
    if (isatty(STDERR_FILENO))
        std::fprintf(stderr, "\n");

    for (auto &editor : editors)
        checkTyped(*editor);
    for (auto &editor : editors) {
        const double keyCount = double(editor->latencies.size());
        std::printf("| %s | %s | %zu | %.1f | %.1f | %.1f | %.2f | %.1f | %.0f |\n",
                    editor->name.c_str(), label.c_str(), editor->latencies.size(),
                    percentile(editor->latencies, 0.5), percentile(editor->latencies, 0.95),
                    editor->latencies.front(), double(editor->processorNs) / 1e6 / keyCount,
                    double(editor->diskBytes) / 1024 / keyCount, double(editor->rssKiB) / 1024);
        if (editor->unquietKeys > 0)
            std::fprintf(stderr, "%s: %d keys were pressed while the window was still changing\n",
                         editor->name.c_str(), editor->unquietKeys);
    }
    std::fflush(stdout);
    return 0;
}

// Prints each damage report of the editor's window for a while: what keeps a window from
// coming to rest.
int watch(const char *display, const char *pid, const char *seconds)
{
    Editor editor;
    editor.name = "the editor";
    editor.display = display;
    editor.pid = pid_t(std::stol(pid));
    editor.x = openDisplay(editor.display);
    int errorBase = 0;
    if (!XDamageQueryExtension(editor.x, &editor.damageEventBase, &errorBase) ||
        (editor.window = findWindow(editor.x, editor.pid)) == None)
        fail(std::string("no window of process ") + pid + " on " + display);
    // Every drawing request, with where it drew.
    editor.damage = XDamageCreate(editor.x, editor.window, XDamageReportRawRectangles);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(std::stoi(seconds));
    while (Clock::now() < end) {
        pollfd connection{ConnectionNumber(editor.x), POLLIN, 0};
        ::poll(&connection, 1, 50);
        while (XPending(editor.x)) {
            XEvent event;
            XNextEvent(editor.x, &event);
            if (event.type != editor.damageEventBase + XDamageNotify)
                continue;
            const auto &report = reinterpret_cast<const XDamageNotifyEvent &>(event);
            std::printf("%8.1f ms  %dx%d+%d+%d\n", millisecondsBetween(start, Clock::now()),
                        report.area.width, report.area.height, report.area.x, report.area.y);
        }
    }
    return 0;
}

int waitForXSettings(const char *display)
{
    Display *x = openDisplay(display);
    const Atom selection = XInternAtom(x, "_XSETTINGS_S0", False);
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
    while (XGetSelectionOwner(x, selection) == None) {
        if (Clock::now() > giveUp) {
            XCloseDisplay(x);
            fail(std::string("no XSETTINGS manager came up on ") + display);
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    XCloseDisplay(x);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "chapter" && argc == 5)
            return writeChapters(argv[2], argv[3], argv[4]);
        if (command == "xsettings" && argc == 3)
            return waitForXSettings(argv[2]);
        if (command == "watch" && argc == 5)
            return watch(argv[2], argv[3], argv[4]);
        if (command == "measure")
            return measure(argc, argv);
        std::fprintf(stderr,
                     "usage: bench_screen chapter BYTES GBK-FILE UTF8-FILE\n"
                     "       bench_screen xsettings DISPLAY\n"
                     "       bench_screen measure [options] NAME,DISPLAY,PID,FILE,SAVE...\n");
        return 2;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench_screen: %s\n", failure.what());
        return 1;
    }
}
