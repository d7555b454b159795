// Times find, replace and 字数 on the real main window (TForm1, set up as the tests set it up:
// tests/support/mainwindowfixture.h) on the offscreen platform, as a writer meets them:
//
// - find: Return in the find window's phrase field until the match is drawn, on a 10 MiB
//   chapter and on a chapter at the editor's capacity, the phrase near the end and absent;
// - typing: keys typed into a 10 KiB and a 10 MiB chapter with the find window open (a match
//   found just before) and closed, in turns, to the screen and to the chapter file;
// - replace: 全部替换 of 10,000 matches spread through a 10 MiB chapter by a longer text, to
//   the screen and to the file, and the Ctrl+Z that undoes it; then the same steps one by one
//   on a bare editor with the chapter logic (where the time goes);
// - count: 字数 of a novel of four 10 MiB chapters until the figures are shown, with keys
//   typed into the editor while it counts.
//
// "Drawn" is what the event loop's next turn does after the event: the posted events are
// delivered, the windows' update requests among them, so the repaint manager paints each
// window's changed widgets into its backing store and flushes it to the screen; the editor's
// viewport must have been painted over the match (or the find window's status line over its
// new text). A key's time to the screen ends where the editor, having painted it, would wait
// for the display to draw it (its display wait, which is nothing on this platform); its time
// to the file ends after the window's change handler, whose save has then replaced the
// chapter file. It prints one line per measurement, in milliseconds.
//
// Usage: bench_find [find] [typing] [replace] [count]   (no argument: all four)
#include "bench/benchchapters.h"
#include "bench/benchenvironment.h"
#include "bench/benchtext.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterstate.h"
#include "chapters/textcapacity.h"
#include "tests/support/mainwindowfixture.h"
#include "text/codepage.h"
#include "text/textfinder.h"
#include "ui/chapterfind.h"
#include "ui/findwindow.h"
#include "ui/tbsskinmemo.h"
#include "ui/tform1.h"
#include "ui/wordcountbox.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegion>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Phrases of GB2312's second level (lead bytes 0xE1 to 0xEF), which chineseChapter() never
// writes (its lead bytes end at 0xD7): each is found exactly where it was put.
const QByteArray NearEndPhrase("\xe1\xa1\xe2\xa2\xe3\xa3\xe4\xa4");
const QByteArray AbsentPhrase("\xe5\xa5\xe6\xa6\xe7\xa7\xe8\xa8");
const QByteArray ReplacedPhrase("\xe9\xa9\xea\xaa");
const QByteArray Replacement("\xeb\xab\xec\xac\xed\xad\xee\xae\xef\xaf");

constexpr double TargetMs = 100;
constexpr qsizetype MiB = qsizetype(1) << 20;

// ---- figures

struct Figures
{
    std::vector<double> values;

    void add(double value) { values.push_back(value); }
    double at(double share) const
    {
        if (values.empty())
            qFatal("nothing was measured");
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        // Nearest rank: the 95th percentile of 20 runs is the 19th.
        const auto rank = std::size_t(std::ceil(share * double(sorted.size())));
        return sorted[std::max<std::size_t>(rank, 1) - 1];
    }
    double median() const { return at(0.5); }
    double p95() const { return at(0.95); }
    double max() const
    {
        if (values.empty())
            qFatal("nothing was measured");
        return *std::max_element(values.begin(), values.end());
    }
};

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double msOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return msSince(timer);
}

const char *againstTarget(double ms)
{
    return ms <= TargetMs ? "within" : "OVER";
}

// ---- chapters

void writeChapter(int chapter, const QByteArray &bytes)
{
    QFile file(chapterFilePath(chapter));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write chapter %d", chapter);
}

QByteArray chapterFile(int chapter)
{
    QFile file(chapterFilePath(chapter));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read chapter %d", chapter);
    return file.readAll();
}

// Writes phrase over the text's characters at about byte `at`: at a character's start within
// one paragraph of two-byte characters, never across its line break.
void plant(QByteArray &text, qsizetype at, QByteArrayView phrase)
{
    const qsizetype lineBreak = at == 0 ? -1 : text.lastIndexOf("\r\n", at - 1);
    const qsizetype lineStart = lineBreak < 0 ? 0 : lineBreak + 2;
    qsizetype lineEnd = text.indexOf("\r\n", lineStart);
    if (lineEnd < 0)
        lineEnd = text.size();
    qsizetype start = lineStart + (at - lineStart) / 2 * 2;
    if (start + phrase.size() > lineEnd)
        start = lineEnd - phrase.size();
    if (start < lineStart)
        qFatal("no room for the phrase at %lld", static_cast<long long>(at));
    std::copy(phrase.begin(), phrase.end(), text.begin() + start);
}

// How often phrase occurs in the chapter's characters.
qsizetype occurrences(const QByteArray &chapter, const QByteArray &phrase)
{
    return CodePage::decode(chapter).count(CodePage::decode(phrase));
}

// A chapter at every limit of the editor at once: its bytes, its paragraphs, and one paragraph
// of the longest length (in the middle); the others share what is left, of common hanzi.
QByteArray chapterAtCapacity(const TextCapacity &limit)
{
    QRandomGenerator random(42);
    const qsizetype paragraphs = limit.paragraphs;
    const qsizetype longest = limit.paragraphBytes / 2 * 2;
    const qsizetype rest = limit.bytes - longest - 2 * (paragraphs - 1);
    const qsizetype each = rest / (paragraphs - 1) / 2 * 2;
    qsizetype longer = (rest - each * (paragraphs - 1)) / 2; // paragraphs one character longer
    QByteArray text;
    text.reserve(limit.bytes);
    for (qsizetype paragraph = 0; paragraph < paragraphs; ++paragraph) {
        if (paragraph > 0)
            text.append("\r\n");
        qsizetype bytes = paragraph == paragraphs / 2 ? longest : each;
        if (paragraph != paragraphs / 2 && longer > 0) {
            bytes += 2;
            --longer;
        }
        for (qsizetype i = 0; i < bytes; i += 2) {
            text.append(char(0xB0 + random.bounded(0x28)));
            text.append(char(0xA1 + random.bounded(0x5E)));
        }
    }
    if (!limit.holds(text))
        qFatal("the chapter at the capacity is beyond it");
    return text;
}

// A chapter of about `bytes` with the near-end phrase once, in its last paragraph.
QByteArray chapterWithPhraseNearEnd(qsizetype bytes)
{
    QByteArray text = chineseChapter(bytes);
    plant(text, text.size() - 40, NearEndPhrase);
    return text;
}

// ---- the window

// What the editor, the find window and the 字数 box paint, widget by widget.
class PaintWatch : public QObject
{
public:
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    void reset() { m_painted.clear(); }
    QRegion painted(const QWidget *widget) const { return m_painted.value(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted[watched] += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QHash<const QObject *, QRegion> m_painted;
};

// The event loop's next turn, as far as drawing goes: posted events delivered (the windows'
// update requests among them), pass after pass until done() holds. False when it never does.
bool deliverUntil(const std::function<bool()> &done)
{
    for (int pass = 0; pass < 5; ++pass) {
        if (done())
            return true;
        QCoreApplication::sendPostedEvents();
    }
    return done();
}

QLineEdit *field(FindWindow *window, const QString &name)
{
    for (QLineEdit *edit : window->findChildren<QLineEdit *>())
        if (edit->accessibleName() == name)
            return edit;
    qFatal("no field %s", qPrintable(name));
}

QPushButton *button(QWidget *window, const QString &caption)
{
    for (QPushButton *candidate : window->findChildren<QPushButton *>())
        if (candidate->text() == caption)
            return candidate;
    qFatal("no button %s", qPrintable(caption));
}

QLabel *statusLine(FindWindow *window)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->accessibleName() == QStringLiteral("查找结果"))
            return label;
    qFatal("no status line");
}

bool waitFor(const std::function<bool()> &condition)
{
    for (int wait = 0; wait < 500 && !condition(); ++wait)
        QTest::qWait(10);
    return condition();
}

// The window gets the keyboard: a window counts as active while a window of its own (the find
// window) has the keyboard, so the wait is for the window that has it.
void activate(QWidget *window)
{
    window->activateWindow();
    if (!waitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }))
        qFatal("a window did not become active");
}

// Ctrl+F or Ctrl+H in the editor: the window opens with its phrase field focused.
FindWindow *openFindWindow(TForm1 &form, Qt::Key key)
{
    activate(&form);
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, key, Qt::ControlModifier);
    FindWindow *window = form.findWindow();
    if (!waitFor([&] {
            return window->isVisible() &&
                   QApplication::focusWidget() == field(window, QStringLiteral("查找内容"));
        }))
        qFatal("the find window did not open");
    return window;
}

// The window's stamps: when the editor would wait for the display to draw a writer's change
// (its display wait), and when the window's change handler (the save) has returned.
struct Stamps
{
    QElapsedTimer timer;
    double drawn = -1;
    double saved = -1;

    void start()
    {
        drawn = saved = -1;
        timer.start();
    }
    void attach(TForm1 &form)
    {
        form.Memo1->setDisplayWait([this] { drawn = msSince(timer); });
        // After the window's own handler, which was connected when the window was made.
        QObject::connect(form.Memo1, &TbsSkinMemo::changed, form.Memo1,
                         [this] { saved = msSince(timer); });
    }
};

std::unique_ptr<TForm1> openWindow(MainWindowFixture &fixture, double *loadMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<TForm1> form = fixture.open();
    if (loadMs)
        *loadMs = msSince(timer);
    QTest::qWait(100);
    return form;
}

// The window opened on the working folder's chapter, its keys stamped when drawn and saved.
struct StampedWindow
{
    // Declared first, so it outlives the window, whose editor calls it.
    Stamps stamps;
    std::unique_ptr<TForm1> form;

    explicit StampedWindow(MainWindowFixture &fixture) : form(openWindow(fixture))
    {
        stamps.attach(*form);
    }
};

void checkNoFailure(MainWindowFixture &fixture)
{
    if (!fixture.failures.shown.isEmpty())
        qFatal("the window showed a failure: %s", qPrintable(fixture.failures.shown.join("; ")));
}

void checkSaved(TForm1 &form)
{
    if (chapterFile(1) != form.Memo1->text())
        qFatal("the chapter file differs from the editor");
}

// ---- find

void findOn(MainWindowFixture &fixture, const char *name, const QByteArray &chapter, int runs)
{
    writeChapter(1, chapter);
    double loadMs = 0;
    const std::unique_ptr<TForm1> form = openWindow(fixture, &loadMs);
    TbsSkinMemo *memo = form->Memo1;
    if (memo->text() != chapter)
        qFatal("the chapter did not load");
    std::printf("find    %-10s loaded: %lld bytes, %d paragraphs, %.0f ms to open the window\n",
                name, static_cast<long long>(chapter.size()), memo->document()->blockCount(),
                loadMs);

    FindWindow *window = openFindWindow(*form, Qt::Key_F);
    QLineEdit *phrase = field(window, QStringLiteral("查找内容"));
    QLabel *status = statusLine(window);
    QCheckBox *caseSensitive = window->findChild<QCheckBox *>();
    PaintWatch watch;
    watch.watch(memo->viewport());
    watch.watch(status);

    struct Case
    {
        const char *name;
        QByteArray phrase;
        bool caseSensitive;
    };
    const Case cases[] = {
        {"near-end", NearEndPhrase, false},
        {"absent", AbsentPhrase, false},
        {"near-end,Aa", NearEndPhrase, true}, // 区分大小写 ticked
    };
    for (const Case &test : cases) {
        const QString asked = CodePage::decode(test.phrase);
        const auto sensitivity = test.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const TextFinder::Result expected = TextFinder::find(
            *memo->document(), asked, 0, TextFinder::Direction::Forward, sensitivity);
        if (expected.match.has_value() != (test.phrase != AbsentPhrase))
            qFatal("the phrase is not where it was put");
        phrase->setText(asked);
        caseSensitive->setChecked(test.caseSensitive);

        Figures handled, drawn, search;
        for (int run = 0; run < runs; ++run) {
            // From the top of the chapter, drawn there, the last run's work done; the status
            // line empty, so that each run draws what it says anew.
            memo->clearMatch();
            memo->setTextCursor(QTextCursor(memo->document()));
            status->clear();
            QTest::qWait(60);
            if (QApplication::focusWidget() != phrase)
                qFatal("the phrase field lost the focus");
            watch.reset();
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(phrase, Qt::Key_Return);
            handled.add(msSince(timer));
            const bool shown = deliverUntil([&] {
                if (watch.painted(status).isEmpty())
                    return false;
                if (!expected.match)
                    return true;
                QTextCursor start(memo->document());
                start.setPosition(expected.match->position);
                QTextCursor end(memo->document());
                end.setPosition(expected.match->end());
                const QRect match = memo->cursorRect(start).united(memo->cursorRect(end));
                return memo->viewport()->rect().contains(match) &&
                       watch.painted(memo->viewport()).intersects(match);
            });
            drawn.add(msSince(timer));
            if (!shown)
                qFatal("the find was not drawn");
            const QTextCursor selection = memo->textCursor();
            if (expected.match ? selection.selectionStart() != expected.match->position ||
                                     selection.selectionEnd() != expected.match->end()
                               : selection.hasSelection() ||
                                     window->status() != FindWindow::NotFoundText.arg(asked))
                qFatal("the find did not show what it should");
        }
        // The search alone, from the top, for where the time goes.
        for (int run = 0; run < 5; ++run)
            search.add(msOf([&] {
                TextFinder::find(*memo->document(), asked, 0, TextFinder::Direction::Forward,
                                 sensitivity);
            }));
        std::printf("find    %-10s %-12s runs %2d  drawn: median %7.1f p95 %7.1f max %7.1f "
                    "(target %.0f: %s)  key handled: median %7.1f  search alone: median %7.1f\n",
                    name, test.name, runs, drawn.median(), drawn.p95(), drawn.max(), TargetMs,
                    againstTarget(drawn.p95()), handled.median(), search.median());
        std::fflush(stdout);
    }
    caseSensitive->setChecked(false);
    checkNoFailure(fixture);
}

void measureFind(MainWindowFixture &fixture)
{
    findOn(fixture, "10MiB", chapterWithPhraseNearEnd(10 * MiB), 20);
    QByteArray atCapacity = chapterAtCapacity(TextCapacity::editor());
    plant(atCapacity, atCapacity.size() - 40, NearEndPhrase);
    findOn(fixture, "capacity", atCapacity, 20);
}

// ---- typing with the find window open and closed

void typingAt(MainWindowFixture &fixture, const char *name, qsizetype bytes, int pace)
{
    const QByteArray chapter = chapterWithPhraseNearEnd(bytes);
    writeChapter(1, chapter);
    StampedWindow stamped(fixture);
    Stamps &stamps = stamped.stamps;
    const std::unique_ptr<TForm1> &form = stamped.form;
    TbsSkinMemo *memo = form->Memo1;
    PaintWatch watch;
    watch.watch(memo->viewport());
    const QString phrase = CodePage::decode(NearEndPhrase);

    constexpr int Blocks = 8, KeysPerBlock = 10;
    Figures screen[2], file[2];
    for (int block = 0; block < Blocks; ++block) {
        const bool open = block % 2 == 1;
        if (open) {
            // Ctrl+F, Return: the match is shown; then a click into the editor just after it,
            // the window left open beside it.
            FindWindow *window = openFindWindow(*form, Qt::Key_F);
            field(window, QStringLiteral("查找内容"))->setText(phrase);
            QTest::keyClick(field(window, QStringLiteral("查找内容")), Qt::Key_Return);
            QTest::qWait(50);
            if (memo->textCursor().selectedText() != phrase)
                qFatal("the find window did not find the phrase");
            activate(form.get());
            memo->setFocus();
            if (!window->isVisible())
                qFatal("the find window closed");
        } else {
            if (form->findWindow()->isVisible())
                QTest::keyClick(form->findWindow(), Qt::Key_Escape);
            activate(form.get());
            memo->setFocus();
            const TextFinder::Result found = TextFinder::find(
                *memo->document(), phrase, 0, TextFinder::Direction::Forward, Qt::CaseInsensitive);
            memo->setTextCursor([&] {
                QTextCursor cursor(memo->document());
                cursor.setPosition(found.match->position);
                cursor.setPosition(found.match->end(), QTextCursor::KeepAnchor);
                return cursor;
            }());
        }
        // Just after the match.
        QTextCursor after = memo->textCursor();
        after.setPosition(after.selectionEnd());
        memo->setTextCursor(after);
        if (form->findWindow()->isVisible() != open || !memo->hasFocus())
            qFatal("the window is not as it should be: find window %d, editor focus %d, focus %s",
                   form->findWindow()->isVisible(), memo->hasFocus(),
                   QApplication::focusWidget()
                       ? QApplication::focusWidget()->metaObject()->className()
                       : "none");

        for (int key = 0; key < KeysPerBlock; ++key) {
            // At a writer's pace: the last save's sync and the folder watch's look are done.
            QTest::qWait(pace);
            watch.reset();
            stamps.start();
            QTest::keyClick(memo, Qt::Key_A);
            if (stamps.drawn < 0 || stamps.saved < 0 || watch.painted(memo->viewport()).isEmpty())
                qFatal("the key was not drawn and saved");
            screen[open].add(stamps.drawn);
            file[open].add(stamps.saved);
            checkSaved(*form);
        }
    }
    for (const bool open : {false, true})
        std::printf("typing  %-10s find window %-6s keys %2zu  to screen: median %6.2f p95 %6.2f"
                    "  to file: median %6.2f p95 %6.2f\n",
                    name, open ? "open" : "closed", screen[open].values.size(),
                    screen[open].median(), screen[open].p95(), file[open].median(),
                    file[open].p95());
    std::fflush(stdout);
    checkNoFailure(fixture);
}

void measureTyping(MainWindowFixture &fixture)
{
    typingAt(fixture, "10KiB", 10 << 10, 60);
    typingAt(fixture, "10MiB", 10 * MiB, 150);
}

// ---- 全部替换 and its undo

constexpr int ReplacedMatches = 10'000;

QByteArray chapterToReplaceIn()
{
    QByteArray text = chineseChapter(10 * MiB);
    for (int match = 0; match < ReplacedMatches; ++match)
        plant(text, qsizetype((match + 0.5) * double(text.size()) / ReplacedMatches),
              ReplacedPhrase);
    if (occurrences(text, ReplacedPhrase) != ReplacedMatches)
        qFatal("the matches to replace are not all there");
    return text;
}

void measureReplaceOnWindow(MainWindowFixture &fixture, const QByteArray &chapter, int runs)
{
    writeChapter(1, chapter);
    StampedWindow stamped(fixture);
    Stamps &stamps = stamped.stamps;
    const std::unique_ptr<TForm1> &form = stamped.form;
    TbsSkinMemo *memo = form->Memo1;
    PaintWatch watch;
    watch.watch(memo->viewport());
    const QString phrase = CodePage::decode(ReplacedPhrase);
    const QString replacement = CodePage::decode(Replacement);

    FindWindow *window = openFindWindow(*form, Qt::Key_H);
    field(window, QStringLiteral("查找内容"))->setText(phrase);
    field(window, QStringLiteral("替换为"))->setText(replacement);
    QPushButton *replaceAll = button(window, QStringLiteral("全部替换(&A)"));

    Figures toScreen, toFile, undoScreen, undoFile;
    int versionsOnReplace = 0, versionsOnUndo = 0;
    for (int run = 0; run < runs; ++run) {
        // A key typed at the end first: the text is one the history has not kept yet.
        activate(form.get());
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_B);
        QTest::qWait(300);
        const QByteArray before = memo->text();
        activate(window);
        const qsizetype versions = form->history().versions(1).size();

        watch.reset();
        stamps.start();
        replaceAll->click();
        const double saved = stamps.saved;
        if (!deliverUntil([&] { return !watch.painted(memo->viewport()).isEmpty(); }))
            qFatal("the replace was not drawn");
        toScreen.add(msSince(stamps.timer));
        toFile.add(saved);
        const QList<HistoryVersion> kept = form->history().versions(1);
        if (saved < 0 || window->status() != FindWindow::ReplacedAllText.arg(ReplacedMatches) ||
            occurrences(memo->text(), Replacement) != ReplacedMatches || kept.size() <= versions ||
            std::none_of(kept.begin(), kept.begin() + (kept.size() - versions),
                         [&](const HistoryVersion &version) {
                             return version.reason == HistoryReason::ReplacedAll &&
                                    version.bytes == before.size();
                         }))
            qFatal("全部替换 did not replace every match after keeping the text");
        versionsOnReplace += int(kept.size() - versions);
        checkSaved(*form);
        QTest::qWait(300);

        // Back in the editor, Ctrl+Z.
        activate(form.get());
        memo->setFocus();
        const qsizetype versionsBeforeUndo = form->history().versions(1).size();
        watch.reset();
        stamps.start();
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        if (stamps.drawn < 0 || stamps.saved < 0 || memo->text() != before)
            qFatal("Ctrl+Z did not bring the text back");
        undoScreen.add(stamps.drawn);
        undoFile.add(stamps.saved);
        checkSaved(*form);
        versionsOnUndo += int(form->history().versions(1).size() - versionsBeforeUndo);
        QTest::qWait(300);
    }
    std::printf("replace 10MiB      全部替换 %d matches  runs %d  to file: median %7.1f (%.1f-%.1f)"
                "  to screen: median %7.1f (%.1f-%.1f)  versions kept by the clicks: %d\n",
                ReplacedMatches, runs, toFile.median(), toFile.at(0), toFile.max(),
                toScreen.median(), toScreen.at(0), toScreen.max(), versionsOnReplace);
    std::printf(
        "replace 10MiB      Ctrl+Z of it          runs %d  to file: median %7.1f (%.1f-%.1f)"
        "  to screen: median %7.1f (%.1f-%.1f)  versions kept by the undos: %d\n",
        runs, undoFile.median(), undoFile.at(0), undoFile.max(), undoScreen.median(),
        undoScreen.at(0), undoScreen.max(), versionsOnUndo);
    std::fflush(stdout);
    checkNoFailure(fixture);
}

// The steps of 全部替换 and of its undo one by one, on a bare editor at the window's editor
// size with the chapter logic wired as the window wires it.
void measureReplaceSteps(const QByteArray &chapter, int runs)
{
    writeChapter(1, chapter);
    TbsSkinMemo memo;
    memo.resize(722, 449);
    memo.show();
    BenchChapters bench(memo);
    ChapterSwitcher &chapters = bench.chapters();
    ChapterFind find(memo, chapters);
    bool armed = true;
    QObject::connect(&memo, &TbsSkinMemo::changed, [&] {
        if (armed)
            chapters.Memo1Change();
    });
    // The document announces the edit block's change (contentsChange) once every match is
    // replaced, before it lays the text out again and the copy of the bytes follows it.
    QElapsedTimer timer;
    double announced = -1;
    QObject::connect(memo.document(), &QTextDocument::contentsChange,
                     [&] { announced = msSince(timer); });
    chapters.SwitchToChapter(1);
    QTest::qWait(50);
    const QString phrase = CodePage::decode(ReplacedPhrase);
    const QString replacement = CodePage::decode(Replacement);

    Figures findAll, check, keep, inserts, follow, save, paint, undo, undoSave, undoPaint;
    for (int run = 0; run < runs; ++run) {
        armed = true;
        memo.moveCursor(QTextCursor::End);
        QTest::keyClick(&memo, Qt::Key_B);
        bench.sync().flush();
        std::vector<TextMatch> matches;
        findAll.add(msOf(
            [&] { matches = TextFinder::findAll(*memo.document(), phrase, Qt::CaseInsensitive); }));
        if (int(matches.size()) != ReplacedMatches)
            qFatal("findAll missed matches");
        check.add(msOf([&] { memo.checkReplacement(matches, replacement); }));
        keep.add(msOf([&] { chapters.replacingAll(); }));
        armed = false;
        timer.start();
        memo.replaceMatches(matches, replacement);
        const double edited = msSince(timer);
        inserts.add(announced);
        follow.add(edited - announced);
        save.add(msOf([&] { chapters.Memo1Change(); }));
        paint.add(msOf([&] { memo.repaint(); }));
        if (occurrences(memo.text(), Replacement) != ReplacedMatches ||
            chapterFile(1) != memo.text())
            qFatal("the steps did not replace and save");
        bench.sync().flush();
        undo.add(msOf([&] { memo.undo(); }));
        undoSave.add(msOf([&] { chapters.Memo1Change(); }));
        undoPaint.add(msOf([&] { memo.repaint(); }));
        if (chapterFile(1) != memo.text() || memo.text().contains(Replacement))
            qFatal("the undo did not bring the text back");
        bench.sync().flush();
    }
    std::printf("replace-steps 10MiB runs %d medians: findAll %.1f, capacity check %.1f, "
                "history version %.1f, 10,000 inserts %.1f, layout+bytes followed %.1f, "
                "save %.1f, repaint %.1f | undo %.1f, its save %.1f, repaint %.1f\n",
                runs, findAll.median(), check.median(), keep.median(), inserts.median(),
                follow.median(), save.median(), paint.median(), undo.median(), undoSave.median(),
                undoPaint.median());
    std::fflush(stdout);
}

void measureReplace(MainWindowFixture &fixture)
{
    const QByteArray chapter = chapterToReplaceIn();
    measureReplaceOnWindow(fixture, chapter, 5);
    measureReplaceSteps(chapter, 3);
}

// ---- 字数

void measureCount(MainWindowFixture &fixture)
{
    const QByteArray chapter = chineseChapter(10 * MiB);
    for (int number = 1; number <= ChapterCount; ++number)
        writeChapter(number, chapter);
    StampedWindow stamped(fixture);
    Stamps &stamps = stamped.stamps;
    const std::unique_ptr<TForm1> &form = stamped.form;
    TbsSkinMemo *memo = form->Memo1;
    PaintWatch watch;

    QElapsedTimer timer;
    // When the box's novel row got its figures, stamped as they are set: once it has said
    // that it counts, its figure changes to a number. The box and its table are made at the
    // first count and kept.
    double figuresAt = -1;
    bool counting = false;
    QTableWidget *table = nullptr;
    // Ended before the window goes, with the locals it follows the figures in.
    QMetaObject::Connection following;
    const auto novelFigure = [&] {
        const QTableWidgetItem *novel = table->item(table->rowCount() - 1, 0);
        return novel ? novel->text() : QString();
    };
    const auto followFigures = [&] {
        if (novelFigure() == WordCountBox::CountingText) {
            counting = true;
        } else if (counting && figuresAt < 0) {
            figuresAt = msSince(timer);
            watch.reset();
        }
    };
    const auto findTable = [&] {
        if (table || !form->wordCountBox())
            return;
        table = form->wordCountBox()->findChild<QTableWidget *>();
        watch.watch(table->viewport());
        if (novelFigure() != WordCountBox::CountingText)
            qFatal("the figures came before the box could be watched");
        counting = true;
        following = QObject::connect(table->model(), &QAbstractItemModel::dataChanged, table,
                                     followFigures);
    };
    const auto type = [&](Figures &screen, Figures &file) {
        stamps.start();
        QTest::keyClick(memo, Qt::Key_A);
        if (stamps.drawn < 0 || stamps.saved < 0)
            qFatal("the key was not drawn and saved");
        screen.add(stamps.drawn);
        file.add(stamps.saved);
    };

    constexpr int Runs = 3;
    Figures shown, counted, gap, keyScreen, keyFile, quietScreen, quietFile;
    for (int run = 0; run < 2 * Runs; ++run) {
        // In turns: a count with nothing else asked of the window, then one with keys typed
        // into the editor while it runs (the writer clicked back into the editor).
        const bool typing = run % 2 == 1;
        if (form->wordCountBox())
            form->wordCountBox()->hide();
        activate(form.get());
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        // Keys without a count, for comparison, at the same pace.
        for (int key = 0; typing && key < 5; ++key) {
            QTest::qWait(150);
            type(quietScreen, quietFile);
        }
        QTest::qWait(300);

        // The longest the event loop went without turning, from Ctrl+Shift+G until the
        // figures were drawn (the keys typed meanwhile left out).
        QElapsedTimer loop;
        double longest = 0;
        QTimer ticks;
        ticks.setInterval(2);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, msSince(loop));
            loop.start();
        });

        figuresAt = -1;
        counting = false;
        timer.start();
        QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        loop.start();
        ticks.start();
        double keyDue = 0;
        bool drawn = false;
        while (!drawn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            findTable();
            if (figuresAt >= 0)
                drawn = deliverUntil([&] { return !watch.painted(table->viewport()).isEmpty(); });
            else if (typing && table && msSince(timer) >= keyDue) {
                ticks.stop();
                type(keyScreen, keyFile);
                keyDue = msSince(timer) + 40;
                loop.start();
                ticks.start();
            }
            if (msSince(timer) > 60'000)
                qFatal("no figures within a minute");
        }
        ticks.stop();
        shown.add(msSince(timer));
        counted.add(figuresAt);
        if (!typing)
            gap.add(longest);
        // A novel of four equal chapters counts four times one (until keys were typed).
        if (run == 0 && novelFigure().toLongLong() != 4 * table->item(0, 0)->text().toLongLong())
            qFatal("the novel's 字数 is not four chapters'");
        QTest::qWait(300);
    }
    std::printf("count   4x10MiB    字数 until the figures are set: median %7.1f (%.1f-%.1f), "
                "drawn: median %7.1f (%.1f-%.1f)  runs %zu\n",
                counted.median(), counted.at(0), counted.max(), shown.median(), shown.at(0),
                shown.max(), shown.values.size());
    std::printf("count   4x10MiB    longest the event loop did not turn during a count: "
                "median %.1f (%.1f-%.1f), runs %d\n",
                gap.median(), gap.at(0), gap.max(), Runs);
    std::printf("count   4x10MiB    keys while counting: %zu  to screen: median %6.2f p95 %6.2f "
                "max %6.2f  to file: median %6.2f p95 %6.2f max %6.2f\n",
                keyScreen.values.size(), keyScreen.median(), keyScreen.p95(), keyScreen.max(),
                keyFile.median(), keyFile.p95(), keyFile.max());
    std::printf("count   4x10MiB    keys without a count: %zu  to screen: median %6.2f p95 %6.2f "
                "max %6.2f  to file: median %6.2f p95 %6.2f max %6.2f\n",
                quietScreen.values.size(), quietScreen.median(), quietScreen.p95(),
                quietScreen.max(), quietFile.median(), quietFile.p95(), quietFile.max());
    std::fflush(stdout);
    QObject::disconnect(following);
    checkNoFailure(fixture);
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment(argc, argv);
    QStringList measurements = QCoreApplication::arguments().mid(1);
    if (measurements.isEmpty())
        measurements = {"find", "typing", "replace", "count"};
    // Build the code page tables before anything is timed.
    CodePage::decode(QByteArrayView("\xb5\xda"));

    MainWindowFixture fixture;
    fixture.enter(true);
    for (const QString &measurement : measurements) {
        if (measurement == QStringLiteral("find"))
            measureFind(fixture);
        else if (measurement == QStringLiteral("typing"))
            measureTyping(fixture);
        else if (measurement == QStringLiteral("replace"))
            measureReplace(fixture);
        else if (measurement == QStringLiteral("count"))
            measureCount(fixture);
        else
            qFatal("unknown measurement %s (find, typing, replace, count)",
                   qPrintable(measurement));
    }
    fixture.leave();
    return 0;
}
