// Times what a writer sees: from a key pressed on the X server (XTest) to the first repaint of
// the editor's window after it (XDamage), for this program and for other editors side by side,
// each on an X server of its own so that no window covers another and no focus is shared. Also
// counts, per keystroke, the processor time of the editor's process (all its threads) and the
// bytes it sends toward the disk, and its memory once the text is loaded.
// bench/compare-editors.sh starts the servers and the editors and runs this; by hand:
//
//   bench_screen chapter BYTES GBK-FILE UTF8-FILE [PHRASE]
//       writes a Chinese chapter of BYTES bytes in code page 936 with CR LF line breaks, and
//       the same text in UTF-8 with LF; PHRASE (ASCII letters) goes into the middle of the
//       last paragraph, the only ASCII in the text
//   bench_screen xsettings DISPLAY
//       waits until DISPLAY has an XSETTINGS manager (the editors read caret blinking there)
//   bench_screen measure [--label TEXT] [--keys N] [--block N] [--quiet-ms N]
//                        [--size-of NAME] EDITOR...
//       EDITOR is NAME,DISPLAY,PID,FILE,SAVE with SAVE "auto" (the editor writes FILE itself)
//       or "ctrl+s"; prints one Markdown table row per editor. The first key typed after the
//       load (and the click and Ctrl+End) is also given on its own: work an editor puts off
//       from loading a text until its first edit shows there.
//   bench_screen find [--label TEXT] [--runs N] [--found PHRASE] [--absent PHRASE]
//                     [--quiet-ms N] [--timeout-ms N] [--size-of NAME] [--shots DIR]
//                     [--verbose] NAME,DISPLAY,PID...
//       Return in the editor's find, from the top of the chapter, to the first damage that
//       shows it: for a phrase in the text (--found), of the editor's main window, where the
//       match is drawn; for one that is not (--absent), of any of its windows. Each run puts
//       the caret back at the top (Escape, Ctrl+Home), opens the find (Ctrl+F) and types the
//       phrase over what its field holds (Ctrl+A) before Return. Prints one Markdown table
//       row per editor and phrase (bench/compare-editors.sh --find).
#include "text/codepage.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

// Puts a phrase of ASCII letters into the middle of the last paragraph: a match near the end
// of the chapter that nothing else in it can be (the chapter holds no ASCII at all).
void placePhrase(QByteArray &chapter, const std::string &phrase)
{
    for (const char c : phrase)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            fail("a phrase put into the chapter is of ASCII letters, not " + phrase);
    const qsizetype last = chapter.lastIndexOf("\r\n") + 2;
    // Every character and line break is two bytes: an even offset is between characters.
    const qsizetype middle = last + (chapter.size() - last) / 4 * 2;
    chapter.insert(middle, QByteArray::fromStdString(phrase));
}

int writeChapters(const char *bytes, const char *gbkPath, const char *utf8Path, const char *phrase)
{
    QByteArray chapter = chineseChapter(std::stoll(bytes));
    if (phrase)
        placePhrase(chapter, phrase);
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
    // The editor's other shown top-level windows, watched as well (a find window of its own).
    std::vector<std::pair<Window, Damage>> otherWindows;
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

// Discards the events that have come; tells whether one of them was a damage report, and
// adds the windows reported to `windows`.
bool drainEvents(Editor &editor, std::vector<Window> *windows = nullptr)
{
    bool damaged = false;
    while (XPending(editor.x)) {
        XEvent event;
        XNextEvent(editor.x, &event);
        if (event.type != editor.damageEventBase + XDamageNotify)
            continue;
        damaged = true;
        if (windows)
            windows->push_back(reinterpret_cast<const XDamageNotifyEvent &>(event).drawable);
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

// Empties the windows' damage. A report may only be trusted as new once the server has
// handled the subtraction with none pending from before it; until then it starts again.
void clearDamage(Editor &editor)
{
    do {
        drainEvents(editor);
        XDamageSubtract(editor.x, editor.damage, None, None);
        for (const auto &other : editor.otherWindows)
            XDamageSubtract(editor.x, other.second, None, None);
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

// A click in the middle of the window, into the text.
void clickIntoText(Editor &editor)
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
}

void placeCaretAtEnd(Editor &editor)
{
    clickIntoText(editor);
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

// Gives every window the outer size of the one of the editor named sizeOf, so that each editor
// has about as much text to show.
void matchSizes(const std::vector<std::unique_ptr<Editor>> &editors, const std::string &sizeOf)
{
    for (const auto &reference : editors) {
        if (reference->name != sizeOf)
            continue;
        XWindowAttributes size;
        XGetWindowAttributes(reference->x, reference->window, &size);
        for (const auto &editor : editors)
            if (editor != reference)
                resize(*editor, size.width, size.height);
    }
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
    matchSizes(editors, sizeOf);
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

// ---- Find: Return to the match on the screen ---------------------------------------------

// A window watched may go away between two requests about it (a menu or popup closed): no
// failure of the run. Errors of requests that matter show as their missing results.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The root's children, bottom to top: without a window manager, the top-level windows.
std::vector<Window> topLevelWindows(Display *x)
{
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

bool isShown(Display *x, Window window, XWindowAttributes &attributes)
{
    return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

// Watches the editor's shown top-level windows that are not watched yet (this program's find
// window); forgets those that are gone.
void watchOtherWindows(Editor &editor)
{
    const std::vector<Window> present = topLevelWindows(editor.x);
    auto &others = editor.otherWindows;
    others.erase(std::remove_if(others.begin(), others.end(),
                                [&](const std::pair<Window, Damage> &other) {
                                    return std::find(present.begin(), present.end(), other.first) ==
                                           present.end();
                                }),
                 others.end());
    for (const Window window : present) {
        XWindowAttributes attributes;
        if (window == editor.window ||
            std::any_of(others.begin(), others.end(),
                        [&](const auto &other) { return other.first == window; }) ||
            !isShown(editor.x, window, attributes) || windowPid(editor.x, window) != editor.pid)
            continue;
        others.emplace_back(window, XDamageCreate(editor.x, window, XDamageReportNonEmpty));
    }
    XSync(editor.x, False);
}

// A window's pixels, and the parts of it that windows above it covered (in its own
// coordinates): what shows there is theirs.
struct Picture
{
    Window window = None;
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;
    std::vector<XRectangle> covered;
};

Picture takePicture(Display *x, Window window)
{
    Picture picture;
    picture.window = window;
    XWindowAttributes attributes;
    if (!isShown(x, window, attributes))
        return picture;
    XImage *image = XGetImage(x, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x0 = 0; x0 < picture.width; ++x0)
            picture.pixels[size_t(y) * size_t(picture.width) + size_t(x0)] =
                XGetPixel(image, x0, y);
    XDestroyImage(image);
    const std::vector<Window> stack = topLevelWindows(x);
    auto above = std::find(stack.begin(), stack.end(), window);
    if (above == stack.end())
        return picture;
    for (++above; above != stack.end(); ++above) {
        XWindowAttributes over;
        if (!isShown(x, *above, over))
            continue;
        // Without a window manager both lie in the root; their positions are on the screen.
        const int left = over.x - attributes.x, top = over.y - attributes.y;
        const int width = over.width + 2 * over.border_width;
        const int height = over.height + 2 * over.border_width;
        if (left + width <= 0 || top + height <= 0 || left >= picture.width ||
            top >= picture.height)
            continue;
        picture.covered.push_back({short(left), short(top), static_cast<unsigned short>(width),
                                   static_cast<unsigned short>(height)});
    }
    return picture;
}

// Of the pixels that changed from `before` to `after`, the share `first` already showed as
// they ended, leaving out what another window covered in any of the three. NaN when nothing
// changed; -1 when the pictures cannot be compared.
double shareShown(const Picture &before, const Picture &first, const Picture &after)
{
    const Picture *pictures[] = {&before, &first, &after};
    for (const Picture *picture : pictures)
        if (picture->pixels.empty() || picture->width != after.width ||
            picture->height != after.height)
            return -1;
    std::vector<char> mask(after.pixels.size(), 0);
    for (const Picture *picture : pictures)
        for (const XRectangle &rectangle : picture->covered)
            for (int y = std::max(0, int(rectangle.y));
                 y < std::min(after.height, rectangle.y + int(rectangle.height)); ++y)
                for (int x = std::max(0, int(rectangle.x));
                     x < std::min(after.width, rectangle.x + int(rectangle.width)); ++x)
                    mask[size_t(y) * size_t(after.width) + size_t(x)] = 1;
    size_t changed = 0, shown = 0;
    for (size_t i = 0; i < after.pixels.size(); ++i) {
        if (mask[i] || before.pixels[i] == after.pixels[i])
            continue;
        ++changed;
        if (first.pixels[i] == after.pixels[i])
            ++shown;
    }
    return changed == 0 ? std::nan("") : double(shown) / double(changed);
}

// A picture as a PPM file (the X server's 24-bit true colour).
void writePicture(const Picture &picture, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    for (const unsigned long pixel : picture.pixels) {
        const char rgb[] = {char((pixel >> 16) & 0xff), char((pixel >> 8) & 0xff),
                            char(pixel & 0xff)};
        out.write(rgb, 3);
    }
    if (!out)
        fail("cannot write " + path);
}

void pressKey(Display *x, KeySym symbol)
{
    pressAndRelease(x, keyCodeOf(x, symbol));
    XSync(x, False);
}

// Types ASCII letters, the capitals with Shift.
void typeLetters(Display *x, const std::string &text)
{
    const KeyCode shift = keyCodeOf(x, XK_Shift_L);
    for (const char c : text) {
        const auto letter = static_cast<unsigned char>(c);
        const bool capital = std::isupper(letter) != 0;
        const KeyCode code = keyCodeOf(x, KeySym(XK_a + (std::tolower(letter) - 'a')));
        if (capital)
            XTestFakeKeyEvent(x, shift, True, CurrentTime);
        pressAndRelease(x, code);
        if (capital)
            XTestFakeKeyEvent(x, shift, False, CurrentTime);
    }
    XSync(x, False);
}

struct FindCase
{
    std::string label;
    std::string phrase;
    // The phrase is in the text: the find shows when the editor's main window draws the match.
    // When it is not, any window of the editor's drawing anything shows it.
    bool present = true;
};

struct FindFigures
{
    std::vector<double> latencies;
    std::vector<double> processorMs;
    int timeouts = 0;
    int compared = 0;
    int whole = 0;
    int unchanged = 0;
    double leastShare = 1;
    int inMainWindow = 0;
    int inOtherWindow = 0;
};

struct FindSettings
{
    std::string label = "?";
    milliseconds quiet{300};
    milliseconds timeout{10000};
    std::string shots;
    bool verbose = false;
};

// One find: the caret put back at the top of the chapter, the find opened and the phrase typed
// into it, then Return, timed to the first damage that shows the find.
void findOnce(Editor &editor, const FindCase &findCase, FindFigures &figures,
              const FindSettings &settings, bool last)
{
    // Escape leaves the find for the text (this program closes its find window; FeatherPad
    // keeps its bar and puts the focus back in the text), where Ctrl+Home goes to the top.
    pressKey(editor.x, XK_Escape);
    waitForRest(editor, settings.quiet, std::chrono::minutes(1), "after Escape");
    pressWithControl(editor.x, XK_Home);
    waitForRest(editor, settings.quiet, std::chrono::minutes(1), "after Ctrl+Home");
    pressWithControl(editor.x, XK_f);
    waitForRest(editor, settings.quiet, std::chrono::minutes(1), "after Ctrl+F");
    watchOtherWindows(editor);
    // Over whatever the field holds.
    pressWithControl(editor.x, XK_a);
    typeLetters(editor.x, findCase.phrase);
    waitForRest(editor, settings.quiet, std::chrono::minutes(1), "after typing the phrase");

    std::vector<Picture> before{takePicture(editor.x, editor.window)};
    for (const auto &other : editor.otherWindows)
        before.push_back(takePicture(editor.x, other.first));
    clearDamage(editor);
    const long long processor = processorNanoseconds(editor.pid);
    // A tap of the key: its release does not wait for the search.
    const KeyCode returnKey = keyCodeOf(editor.x, XK_Return);
    XTestFakeKeyEvent(editor.x, returnKey, True, CurrentTime);
    const Clock::time_point pressed = Clock::now();
    XTestFakeKeyEvent(editor.x, returnKey, False, CurrentTime);
    XFlush(editor.x);
    Window shownIn = None;
    double latency = 0;
    for (;;) {
        std::vector<Window> damaged;
        drainEvents(editor, &damaged);
        const auto shows = std::find_if(damaged.begin(), damaged.end(), [&](Window window) {
            return !findCase.present || window == editor.window;
        });
        if (shows != damaged.end()) {
            latency = millisecondsBetween(pressed, Clock::now());
            shownIn = *shows;
            break;
        }
        const double left = millisecondsBetween(Clock::now(), pressed + settings.timeout);
        if (left <= 0)
            break;
        pollfd connection{ConnectionNumber(editor.x), POLLIN, 0};
        ::poll(&connection, 1, int(std::ceil(left)));
    }
    const Picture first = shownIn != None ? takePicture(editor.x, shownIn) : Picture();
    waitForRest(editor, settings.quiet, std::chrono::minutes(2), "after the find");
    figures.processorMs.push_back(double(processorNanoseconds(editor.pid) - processor) / 1e6);
    if (shownIn == None) {
        ++figures.timeouts;
        if (settings.verbose)
            std::fprintf(stderr, "%s %s: nothing shown within %lld ms\n", editor.name.c_str(),
                         findCase.label.c_str(), static_cast<long long>(settings.timeout.count()));
        return;
    }
    figures.latencies.push_back(latency);
    ++(shownIn == editor.window ? figures.inMainWindow : figures.inOtherWindow);
    const Picture after = takePicture(editor.x, shownIn);
    const auto was = std::find_if(before.begin(), before.end(), [&](const Picture &picture) {
        return picture.window == shownIn;
    });
    const double share = was != before.end() ? shareShown(*was, first, after) : -1;
    if (std::isnan(share)) {
        ++figures.unchanged;
    } else if (share >= 0) {
        ++figures.compared;
        figures.leastShare = std::min(figures.leastShare, share);
        if (share >= 1)
            ++figures.whole;
    }
    if (settings.verbose)
        std::fprintf(stderr, "%s %s: %.1f ms, %s window, %.4f of the change at once, CPU %.1f ms\n",
                     editor.name.c_str(), findCase.label.c_str(), latency,
                     shownIn == editor.window ? "main" : "other", share,
                     figures.processorMs.back());
    if (last && !settings.shots.empty() && was != before.end()) {
        std::string stem = settings.label + "-" + editor.name + "-" + findCase.label;
        std::replace(stem.begin(), stem.end(), ' ', '-');
        stem = settings.shots + "/" + stem;
        writePicture(*was, stem + "-before.ppm");
        writePicture(first, stem + "-first.ppm");
        writePicture(after, stem + "-after.ppm");
    }
}

std::unique_ptr<Editor> parseFindEditor(const std::string &entry)
{
    std::vector<std::string> parts;
    std::istringstream in(entry);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    // The typing's NAME,DISPLAY,PID,FILE,SAVE as well: the file is not needed here.
    if (parts.size() != 3 && parts.size() != 5)
        fail("an editor is NAME,DISPLAY,PID, not " + entry);
    auto editor = std::make_unique<Editor>();
    editor->name = parts[0];
    editor->display = parts[1];
    editor->pid = pid_t(std::stol(parts[2]));
    return editor;
}

int measureFind(int argc, char **argv)
{
    std::string sizeOf;
    int runs = 20;
    FindSettings settings;
    std::vector<FindCase> cases;
    std::vector<std::unique_ptr<Editor>> editors;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--label")
            settings.label = value();
        else if (argument == "--runs")
            runs = std::stoi(value());
        else if (argument == "--found")
            cases.push_back({"near end", value(), true});
        else if (argument == "--absent")
            cases.push_back({"absent", value(), false});
        else if (argument == "--quiet-ms")
            settings.quiet = milliseconds(std::stoi(value()));
        else if (argument == "--timeout-ms")
            settings.timeout = milliseconds(std::stoi(value()));
        else if (argument == "--size-of")
            sizeOf = value();
        else if (argument == "--shots")
            settings.shots = value();
        else if (argument == "--verbose")
            settings.verbose = true;
        else
            editors.push_back(parseFindEditor(argument));
    }
    if (editors.empty() || cases.empty() || runs < 1)
        fail("usage: bench_screen find [--label TEXT] [--runs N] [--found PHRASE] "
             "[--absent PHRASE] [--quiet-ms N] [--timeout-ms N] [--size-of NAME] [--shots DIR] "
             "[--verbose] NAME,DISPLAY,PID ...");
    XSetErrorHandler(ignoreXError);

    for (auto &editor : editors)
        attach(*editor);
    matchSizes(editors, sizeOf);
    for (auto &editor : editors) {
        clickIntoText(*editor);
        XWindowAttributes size;
        XGetWindowAttributes(editor->x, editor->window, &size);
        std::fprintf(stderr, "%s: window %dx%d\n", editor->name.c_str(), size.width, size.height);
    }

    // Run by run, every case and every editor in each, the first editor changing from run to
    // run, so that a slower spell of the machine falls on all of them alike.
    const size_t count = editors.size();
    std::vector<std::vector<FindFigures>> figures(count, std::vector<FindFigures>(cases.size()));
    for (int run = 0; run < runs; ++run) {
        for (size_t c = 0; c < cases.size(); ++c)
            for (size_t turn = 0; turn < count; ++turn) {
                const size_t e = (size_t(run) + turn) % count;
                findOnce(*editors[e], cases[c], figures[e][c], settings, run + 1 == runs);
            }
        if (isatty(STDERR_FILENO))
            std::fprintf(stderr, "\r%s: %d of %d runs", settings.label.c_str(), run + 1, runs);
    }
    if (isatty(STDERR_FILENO))
        std::fprintf(stderr, "\n");

    for (size_t c = 0; c < cases.size(); ++c)
        for (size_t e = 0; e < count; ++e) {
            const FindFigures &f = figures[e][c];
            std::string whole = "-";
            if (f.compared > 0)
                whole = std::to_string(f.whole) + " of " + std::to_string(f.compared);
            if (f.unchanged > 0)
                whole += " (" + std::to_string(f.unchanged) + " changed nothing)";
            std::string where = f.inMainWindow > 0 ? "main window" : "";
            if (f.inOtherWindow > 0)
                where += std::string(where.empty() ? "" : " ") + "find window";
            if (f.inOtherWindow > 0 && f.inMainWindow > 0)
                where = "main window " + std::to_string(f.inMainWindow) + ", find window " +
                        std::to_string(f.inOtherWindow);
            if (f.timeouts > 0)
                where += (where.empty() ? "" : ", ") + std::to_string(f.timeouts) +
                         " nothing within " + std::to_string(settings.timeout.count()) + " ms";
            if (f.latencies.empty()) {
                std::printf("| %s | %s | %s | 0 | - | - | - | - | %.1f | - | %s |\n",
                            editors[e]->name.c_str(), settings.label.c_str(),
                            cases[c].label.c_str(), percentile(f.processorMs, 0.5), where.c_str());
                continue;
            }
            std::printf(
                "| %s | %s | %s | %zu | %.1f | %.1f | %.1f | %.1f | %.1f | %s | %s |\n",
                editors[e]->name.c_str(), settings.label.c_str(), cases[c].label.c_str(),
                f.latencies.size(), percentile(f.latencies, 0.5), percentile(f.latencies, 0.95),
                *std::max_element(f.latencies.begin(), f.latencies.end()), f.latencies.front(),
                percentile(f.processorMs, 0.5), whole.c_str(), where.c_str());
            if (f.compared > 0 && f.whole < f.compared)
                std::fprintf(stderr,
                             "%s, %s: at least %.1f %% of a run's change at its first "
                             "repaint\n",
                             editors[e]->name.c_str(), cases[c].label.c_str(), 100 * f.leastShare);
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
        if (command == "chapter" && (argc == 5 || argc == 6))
            return writeChapters(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
        if (command == "xsettings" && argc == 3)
            return waitForXSettings(argv[2]);
        if (command == "watch" && argc == 5)
            return watch(argv[2], argv[3], argv[4]);
        if (command == "measure")
            return measure(argc, argv);
        if (command == "find")
            return measureFind(argc, argv);
        std::fprintf(stderr, "usage: bench_screen chapter BYTES GBK-FILE UTF8-FILE\n"
                             "       bench_screen xsettings DISPLAY\n"
                             "       bench_screen measure [options] NAME,DISPLAY,PID,FILE,SAVE...\n"
                             "       bench_screen find [options] NAME,DISPLAY,PID...\n");
        return 2;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench_screen: %s\n", failure.what());
        return 1;
    }
}
