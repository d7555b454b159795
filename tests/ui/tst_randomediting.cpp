#include "chapters/chapterfiles.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/filewritespy.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/shrinkfailinglist.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinmemo.h"
#include "ui/tbsskinxformbutton.h"
#include "ui/tform1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A long random session on the real window, checking after every step that the chapter files
// hold what the editor shows. The expected bytes come from the test's own model: GB18030
// (of which the chapter code page is a subset for every character typed here) straight from
// the converter, CR LF for each line break, and the chapter rules as a writer sees them.
//
// QINGHE_RANDOM_SEED and QINGHE_RANDOM_STEPS repeat a run or make it longer. A failing run is
// shrunk to a short list of steps that still fails, and that list is the failure's message.

namespace {

constexpr int DefaultSteps = 10000;
constexpr qint64 ShrinkTimeLimitMs = 120'000;
// A writer pastes nothing more into a chapter this long: whole texts copied and pasted again
// and again would double it, and each step's work grows with the chapter.
constexpr int MaxPastingLength = 10000;

enum class Protection { None, ReadOnly, Locked };

enum class Button { Chapter1, Chapter2, Chapter3, Chapter4, SelectAll, Copy, Paste };

struct KeyStroke
{
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
    bool editsText; // false: the key only moves the caret or the selection, or copies
};

const KeyStroke KeyStrokes[] = {
    {Qt::Key_Return, Qt::NoModifier, "Enter", true},
    {Qt::Key_Backspace, Qt::NoModifier, "Backspace", true},
    {Qt::Key_Delete, Qt::NoModifier, "Delete", true},
    {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z", true},
    {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y", true},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z", true},
    {Qt::Key_X, Qt::ControlModifier, "Ctrl+X", true},
    {Qt::Key_V, Qt::ControlModifier, "Ctrl+V", true},
    {Qt::Key_C, Qt::ControlModifier, "Ctrl+C", false},
    {Qt::Key_Left, Qt::NoModifier, "Left", false},
    {Qt::Key_Right, Qt::NoModifier, "Right", false},
    {Qt::Key_Up, Qt::NoModifier, "Up", false},
    {Qt::Key_Down, Qt::NoModifier, "Down", false},
    {Qt::Key_Home, Qt::NoModifier, "Home", false},
    {Qt::Key_End, Qt::NoModifier, "End", false},
    {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left", false},
    {Qt::Key_Right, Qt::ShiftModifier, "Shift+Right", false},
    {Qt::Key_Up, Qt::ShiftModifier, "Shift+Up", false},
    {Qt::Key_End, Qt::ShiftModifier, "Shift+End", false},
    {Qt::Key_Home, Qt::ControlModifier, "Ctrl+Home", false},
    {Qt::Key_End, Qt::ControlModifier, "Ctrl+End", false},
};
// The first three, the keys that edit most, come up as often as all others together.
constexpr int CommonKeyStrokes = 3;

// The entries of the editor's context menu.
struct MenuEntry
{
    const char *caption;
    bool editsText;
};

const MenuEntry MenuEntries[] = {
    {"撤消", true}, {"剪切", true}, {"复制", false},
    {"粘贴", true}, {"删除", true}, {"选择所有", false},
};

// One step of a writer (or of another program), kept as plain data so that any part of a
// session can be replayed from a fresh start.
struct Operation
{
    enum class Kind { Type, Compose, Key, Menu, Place, Click, PutOnClipboard, Protect, MoveFolder };
    Kind kind = Kind::Type;
    // Type: one ASCII character; Compose: what the input method commits; PutOnClipboard: the
    // clipboard's text, where a NUL ends what a reader takes.
    QString text;
    QString preedit;    // Compose: the composition shown before the commit (may be empty)
    int keyStroke = 0;  // Key: index into KeyStrokes
    int menuEntry = 0;  // Menu: index into MenuEntries
    quint32 at = 0;     // Place: start, taken modulo the text's length plus one
    quint32 length = 0; // Place: selection length, cut at the end of the text
    Button button = Button::Chapter1;         // Click
    bool picture = false;                     // PutOnClipboard: a picture instead of text
    int chapter = 1;                          // Protect
    Protection protection = Protection::None; // Protect
    bool away = false;                        // MoveFolder: the chapter folder moved away, or back
};

// The Paste button, Ctrl+V and the context menu's Paste.
bool pastes(const Operation &op)
{
    switch (op.kind) {
    case Operation::Kind::Click:
        return op.button == Button::Paste;
    case Operation::Kind::Key:
        return KeyStrokes[op.keyStroke].key == Qt::Key_V;
    case Operation::Kind::Menu:
        return qstrcmp(MenuEntries[op.menuEntry].caption, "粘贴") == 0;
    default:
        return false;
    }
}

// The text in quotes with CR, LF and NUL made visible; a long text shows its start and end.
QString quoted(const QString &text)
{
    constexpr qsizetype Shown = 120;
    if (text.size() > 2 * Shown + 40)
        return quoted(text.left(Shown)) +
               QStringLiteral(" ... (%1 characters) ... ").arg(text.size()) +
               quoted(text.right(Shown));
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QChar(0))
            out += QLatin1String("\\0");
        else if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString describe(const Operation &op)
{
    static const char *const buttons[] = {"第一章", "第二章", "第三章", "第四章",
                                          "全选",   "复制",   "粘贴"};
    static const char *const protections[] = {"writable and free", "read-only",
                                              "locked by another program"};
    switch (op.kind) {
    case Operation::Kind::Type:
        return QStringLiteral("type %1").arg(quoted(op.text));
    case Operation::Kind::Compose:
        return QStringLiteral("compose %1, commit %2").arg(quoted(op.preedit), quoted(op.text));
    case Operation::Kind::Key:
        return QStringLiteral("key %1").arg(QLatin1String(KeyStrokes[op.keyStroke].name));
    case Operation::Kind::Menu:
        return QStringLiteral("context menu %1")
            .arg(QString::fromUtf8(MenuEntries[op.menuEntry].caption));
    case Operation::Kind::Place:
        return QStringLiteral("place caret at %1 (mod length+1), select %2")
            .arg(op.at)
            .arg(op.length);
    case Operation::Kind::Click:
        return QStringLiteral("click %1").arg(QString::fromUtf8(buttons[int(op.button)]));
    case Operation::Kind::PutOnClipboard:
        return op.picture ? QStringLiteral("another program puts a picture on the clipboard")
                          : QStringLiteral("another program puts %1 on the clipboard")
                                .arg(quoted(op.text));
    case Operation::Kind::Protect:
        return QStringLiteral("chapter %1's file made %2")
            .arg(op.chapter)
            .arg(QLatin1String(protections[int(op.protection)]));
    case Operation::Kind::MoveFolder:
        return op.away ? QStringLiteral("another program moves the chapter folder away")
                       : QStringLiteral("another program moves the chapter folder back");
    }
    return QString();
}

std::vector<Operation> generateOperations(quint32 seed, int count)
{
    static const QString ascii =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCXYZ0123456789 .,;:!?'\"()");
    // Common Chinese text and punctuation, one character outside the basic plane (an emoji)
    // and one CJK extension B character: all are the same bytes in GB18030 and the chapter
    // code page with its four-byte forms.
    static const QStringList committed = {
        QStringLiteral("第"),     QStringLiteral("一章"),     QStringLiteral("青禾"),
        QStringLiteral("社区"),   QStringLiteral("小说写作"), QStringLiteral("你好，世界。"),
        QStringLiteral("“引号”"), QStringLiteral("《书名》"), QStringLiteral("问？答！"),
        QStringLiteral("😀"),      QStringLiteral("𠀀字"),     QStringLiteral("的了是在")};
    static const QStringList preedits = {QString(), QStringLiteral("d"), QStringLiteral("qinghe"),
                                         QStringLiteral("xiao shuo")};
    // Short pieces, line breaks of every kind, a NUL, and a page of text that makes chapters
    // long enough for edits across many lines.
    static const QStringList clipboardPieces = {
        QStringLiteral("x"),
        QStringLiteral("abc"),
        QStringLiteral("第一章"),
        QStringLiteral("青禾"),
        QStringLiteral("😀"),
        QStringLiteral(" "),
        QStringLiteral("\r\n"),
        QStringLiteral("\n"),
        QStringLiteral("\r"),
        QString(QChar(0)),
        QStringLiteral("春眠不觉晓，处处闻啼鸟。\r\nSpring sleep\r\n").repeated(12)};

    QRandomGenerator random(seed);
    const auto below = [&](int n) { return int(random.bounded(quint32(n))); };
    std::vector<Operation> ops;
    ops.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Operation op;
        // Out of a hundred steps: 30 typed characters, 10 compositions, 23 keys, 2 context
        // menu entries, 9 caret
        // placements, 8 chapter buttons, 6 Paste, 3 Copy, 1 Select All, 4 clipboard changes by
        // another program, 3 protection changes, 1 move of the chapter folder.
        const int roll = below(100);
        if (roll < 30) {
            op.kind = Operation::Kind::Type;
            op.text = ascii.at(below(int(ascii.size())));
        } else if (roll < 40) {
            op.kind = Operation::Kind::Compose;
            op.preedit = preedits.at(below(int(preedits.size())));
            op.text = committed.at(below(int(committed.size())));
        } else if (roll < 63) {
            op.kind = Operation::Kind::Key;
            op.keyStroke = below(2) ? below(CommonKeyStrokes) : below(int(std::size(KeyStrokes)));
        } else if (roll < 65) {
            op.kind = Operation::Kind::Menu;
            op.menuEntry = below(int(std::size(MenuEntries)));
        } else if (roll < 74) {
            op.kind = Operation::Kind::Place;
            op.at = random.generate();
            op.length = below(2) ? 0 : quint32(1 + below(12));
        } else if (roll < 92) {
            op.kind = Operation::Kind::Click;
            const int which = roll - 74;
            op.button = which < 8    ? Button(int(Button::Chapter1) + which % 4)
                        : which < 14 ? Button::Paste
                        : which < 17 ? Button::Copy
                                     : Button::SelectAll;
        } else if (roll < 96) {
            op.kind = Operation::Kind::PutOnClipboard;
            op.picture = below(10) == 0;
            for (int pieces = below(5); pieces > 0; --pieces)
                op.text += clipboardPieces.at(below(int(clipboardPieces.size())));
        } else if (roll < 99) {
            op.kind = Operation::Kind::Protect;
            op.chapter = 1 + below(4);
            // Freed more often than protected, so that protection comes and goes.
            const int how = below(8);
            op.protection = how < 6    ? Protection::None
                            : how == 6 ? Protection::ReadOnly
                                       : Protection::Locked;
        } else {
            op.kind = Operation::Kind::MoveFolder;
            // Away for about a hundred steps at a time.
            op.away = below(10) == 0;
        }
        ops.push_back(op);
    }
    return ops;
}

// --- the test's own view of text and files -------------------------------------------------

// The editor's text as the bytes' characters: a paragraph break is CR LF; a lone CR or LF
// that came in through a paste is held by the editor as the character U+DC0D or U+DC0A, which
// nothing can type, and stands for that byte.
QString shownText(const QString &plain)
{
    QString out;
    out.reserve(plain.size() + plain.size() / 8);
    for (const QChar c : plain) {
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator)
            out += QLatin1String("\r\n");
        else if (c.unicode() == 0xDC0D)
            out += QLatin1Char('\r');
        else if (c.unicode() == 0xDC0A)
            out += QLatin1Char('\n');
        else
            out += c;
    }
    return out;
}

std::optional<QByteArray> encoded(const QString &text)
{
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

std::optional<QString> decoded(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// What a load shows of a file's text: every CR LF, lone CR and lone LF one paragraph break.
QString loadedPlainText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

const QString AwayFolder = QStringLiteral("novel.away");

QString chapterPath(int chapter, const QString &folder = QStringLiteral("novel"))
{
    return QStringLiteral("%1/0%2.chr").arg(folder).arg(chapter);
}

QString systemText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString createFailure(int chapter, const QString &reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::current().absoluteFilePath(chapterPath(chapter)), reason);
}

QString openFailure(int chapter, const QString &reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(QDir::current().absoluteFilePath(chapterPath(chapter)), reason);
}

// Why a save of a file under this protection fails.
QString saveRefusal(Protection protection)
{
    return systemText(protection == Protection::ReadOnly ? EACCES : EWOULDBLOCK);
}

// What the program must have done so far, as a writer sees it.
struct Model
{
    // How the current chapter's file stands to the editor while auto-save is armed.
    enum class Sync { Saved, Loaded, Stale };

    int current = 1;
    bool armed = true;
    Sync sync = Sync::Saved;
    std::array<std::optional<QByteArray>, 5> files; // by chapter; 0 unused
    std::array<Protection, 5> protection{};
    bool folderAway = false; // the files lie in AwayFolder, where the program cannot see them
    QString shown;           // the editor's text, as shownText() gives it
    QString clipboard;       // the text Paste takes
};

// What one step must show and write.
struct Expected
{
    QStringList messages; // on the failure display, in order
    QStringList writes;   // chapter file names, each closed after writing once
    // A refused save may open and close its file without changing it (read-only for root, or
    // locked): that close may appear once, or not at all.
    QStringList mayWrite;
};

QString fileName(int chapter)
{
    return QStringLiteral("0%1.chr").arg(chapter);
}

// --- one session: a fresh folder, a fresh window, the model beside it ------------------------

class Session
{
public:
    Session()
    {
        m_fixture.enter(false);
        QGuiApplication::clipboard()->clear();
        m_form = m_fixture.open(false);
        m_form->activateWindow();
        m_active = QTest::qWaitForWindowActive(m_form.get());
        // Chapter 1's empty file is there now; every write from here on is a step's.
        m_writes = std::make_unique<FileWriteSpy>(QStringLiteral("novel"));
        m_model.files[1] = QByteArray();
    }
    ~Session()
    {
        m_form.reset();
        m_writes.reset();
        if (QFileInfo::exists(AwayFolder))
            QDir().rename(AwayFolder, QStringLiteral("novel"));
        for (int chapter = 1; chapter <= 4; ++chapter)
            unprotect(chapter);
        m_fixture.leave();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Whatever the start-up left wrong; empty when it opened chapter 1 as it should.
    QString checkStart()
    {
        if (!m_active)
            return QStringLiteral("the window did not become active");
        if (!memo()->toPlainText().isEmpty())
            return QStringLiteral("the editor starts with %1").arg(quoted(memo()->toPlainText()));
        return check(Expected(), 0);
    }

    // Applies the step and checks everything afterwards; returns what is wrong, or nothing.
    // A composition is checked once it has started, too: started over a selection, it removes
    // the selected text, a change (and a save) of its own before the commit.
    QString step(const Operation &op)
    {
        if (pastes(op) && memo()->document()->characterCount() > MaxPastingLength)
            return QString();
        const bool composes = op.kind == Operation::Kind::Compose && !op.preedit.isEmpty();
        for (const bool starting : {true, false}) {
            if (starting && !composes)
                continue;
            const qsizetype shownBefore = m_fixture.failures.shown.size();
            apply(op, starting);
            Expected expected;
            QString wrong = expect(op, expected);
            if (wrong.isEmpty())
                wrong = check(expected, shownBefore);
            if (!wrong.isEmpty())
                return wrong;
        }
        return QString();
    }

private:
    TbsSkinMemo *memo() const { return m_form->Memo1; }

    QAbstractButton *button(Button which) const
    {
        switch (which) {
        case Button::Chapter1:
            return m_form->bsSkinButton1;
        case Button::Chapter2:
            return m_form->bsSkinXFormButton1;
        case Button::Chapter3:
            return m_form->bsSkinXFormButton2;
        case Button::Chapter4:
            return m_form->bsSkinButton2;
        case Button::SelectAll:
            return m_form->bsSkinButton3;
        case Button::Copy:
            return m_form->bsSkinButton4;
        case Button::Paste:
            return m_form->bsSkinButton5;
        }
        return nullptr;
    }

    // A click or a caret placed between the halves of a surrogate pair lands before it.
    int characterBoundary(int position) const
    {
        const QString plain = memo()->toPlainText();
        if (position > 0 && position < plain.size() && plain.at(position).isLowSurrogate() &&
            plain.at(position - 1).isHighSurrogate())
            --position;
        return position;
    }

    // Applies the step, or for a composition with a preedit only its start when asked.
    void apply(const Operation &op, bool startComposition)
    {
        switch (op.kind) {
        case Operation::Kind::Type:
            memo()->setFocus();
            QTest::keyClick(memo(), op.text.at(0).toLatin1());
            break;
        case Operation::Kind::Compose: {
            memo()->setFocus();
            if (startComposition) {
                QInputMethodEvent composing(op.preedit, {});
                QCoreApplication::sendEvent(memo(), &composing);
                break;
            }
            QInputMethodEvent commit;
            commit.setCommitString(op.text);
            QCoreApplication::sendEvent(memo(), &commit);
            break;
        }
        case Operation::Kind::Key: {
            const KeyStroke &stroke = KeyStrokes[op.keyStroke];
            memo()->setFocus();
            QTest::keyClick(memo(), Qt::Key(stroke.key), stroke.modifiers);
            break;
        }
        case Operation::Kind::Menu: {
            // A writer can choose only the entries the menu offers.
            const std::unique_ptr<QMenu> menu = memo()->createContextMenu();
            const QString caption = QString::fromUtf8(MenuEntries[op.menuEntry].caption);
            for (QAction *action : menu->actions()) {
                if (action->text() == caption && action->isEnabled())
                    action->trigger();
            }
            break;
        }
        case Operation::Kind::Place: {
            const int length = memo()->document()->characterCount() - 1;
            const int start = int(op.at % quint32(length + 1));
            const int end = int(qMin(quint32(length), quint32(start) + op.length));
            QTextCursor cursor(memo()->document());
            cursor.setPosition(characterBoundary(start));
            cursor.setPosition(characterBoundary(end), QTextCursor::KeepAnchor);
            memo()->setTextCursor(cursor);
            break;
        }
        case Operation::Kind::Click:
            QTest::mouseClick(button(op.button), Qt::LeftButton);
            break;
        case Operation::Kind::PutOnClipboard:
            m_fixture.clipboard.content =
                op.picture ? FakeClipboard::Content::Picture : FakeClipboard::Content::Text;
            m_fixture.clipboard.stored = op.picture ? QByteArray("BM") : encoded(op.text).value();
            break;
        case Operation::Kind::Protect:
            // Files moved away with their folder keep their protection until they are back.
            if (QFileInfo::exists(AwayFolder))
                break;
            unprotect(op.chapter);
            protect(op.chapter, op.protection);
            break;
        case Operation::Kind::MoveFolder:
            if (op.away && !QFileInfo::exists(AwayFolder))
                QDir().rename(QStringLiteral("novel"), AwayFolder);
            else if (!op.away && QFileInfo::exists(AwayFolder))
                QDir().rename(AwayFolder, QStringLiteral("novel"));
            break;
        }
        // Let the window lay out and paint between steps, as it would between keystrokes.
        QCoreApplication::processEvents();
    }

    void protect(int chapter, Protection protection)
    {
        const QByteArray path = QFile::encodeName(chapterPath(chapter));
        if (!QFileInfo::exists(chapterPath(chapter)))
            return;
        if (protection == Protection::ReadOnly) {
            // Every write bit off: read-only for the program even when it runs as root.
            ::chmod(path.constData(), 0444);
        } else if (protection == Protection::Locked) {
            // Another program's lock on its own open of the file.
            m_locks[size_t(chapter)] = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            ::flock(m_locks[size_t(chapter)], LOCK_EX);
        }
        m_applied[size_t(chapter)] = protection;
    }

    void unprotect(int chapter)
    {
        int &lock = m_locks[size_t(chapter)];
        if (lock >= 0)
            ::close(lock);
        lock = -1;
        if (m_applied[size_t(chapter)] == Protection::ReadOnly)
            ::chmod(QFile::encodeName(chapterPath(chapter)).constData(), 0644);
        m_applied[size_t(chapter)] = Protection::None;
    }

    // Moves the model on by the step and works out the messages it should have shown; returns
    // what the editor got wrong about the step itself.
    QString expect(const Operation &op, Expected &expected)
    {
        const QString before = m_model.shown;
        const QString now = shownText(memo()->toPlainText());
        m_model.shown = now;
        bool mayEdit = false;

        switch (op.kind) {
        case Operation::Kind::Type:
        case Operation::Kind::Compose:
            mayEdit = true;
            break;
        case Operation::Kind::Key:
            mayEdit = KeyStrokes[op.keyStroke].editsText;
            break;
        case Operation::Kind::Menu:
            mayEdit = MenuEntries[op.menuEntry].editsText;
            break;
        case Operation::Kind::Place:
            break;
        case Operation::Kind::PutOnClipboard:
            m_model.clipboard = op.picture ? QString() : op.text.left(op.text.indexOf(QChar(0)));
            break;
        case Operation::Kind::Protect:
            if (!m_model.folderAway)
                m_model.protection[size_t(op.chapter)] =
                    m_model.files[size_t(op.chapter)] ? op.protection : Protection::None;
            break;
        case Operation::Kind::MoveFolder:
            m_model.folderAway = op.away;
            break;
        case Operation::Kind::Click:
            switch (op.button) {
            case Button::SelectAll: {
                const QTextCursor cursor = memo()->textCursor();
                if (cursor.selectionStart() != 0 ||
                    cursor.selectionEnd() != memo()->document()->characterCount() - 1)
                    return QStringLiteral("Select All left part of the text unselected");
                if (!now.isEmpty() && shownText(QGuiApplication::clipboard()->text()) != now)
                    return QStringLiteral("Select All did not copy the whole text");
                break;
            }
            case Button::Copy: {
                m_model.clipboard = shownText(memo()->textCursor().selectedText());
                if (m_fixture.clipboard.content != FakeClipboard::Content::Text ||
                    m_fixture.clipboard.stored != encoded(m_model.clipboard))
                    return QStringLiteral("Copy put %1 on the clipboard, the selection is %2")
                        .arg(quoted(QString::fromLatin1(m_fixture.clipboard.stored.toHex(' '))),
                             quoted(m_model.clipboard));
                break;
            }
            case Button::Paste: {
                // With no chapter open the editor takes nothing: it would be saved nowhere.
                if (!m_model.armed) {
                    expected.messages << QStringLiteral("No chapter is open");
                    break;
                }
                const QString appended = before.isEmpty() || before.endsWith(QLatin1String("\r\n"))
                                             ? before + m_model.clipboard + QLatin1String("\r\n")
                                             : before + QLatin1String("\r\n") + m_model.clipboard;
                if (now != appended)
                    return QStringLiteral("Paste gave %1, expected %2")
                        .arg(quoted(now), quoted(appended));
                mayEdit = true;
                break;
            }
            default:
                return expectSwitch(int(op.button) - int(Button::Chapter1) + 1, before, expected);
            }
            break;
        }

        // With no chapter open the editor takes no typing.
        if (!m_model.armed)
            mayEdit = false;
        if (now == before)
            return QString();
        if (!mayEdit)
            return QStringLiteral("the text changed from %1 to %2")
                .arg(quoted(before), quoted(now));
        // A change (only ever made while auto-save is armed) saves the current chapter, and
        // nothing else.
        const size_t current = size_t(m_model.current);
        if (m_model.folderAway) {
            expected.messages << createFailure(m_model.current, systemText(ENOENT));
            m_model.sync = Model::Sync::Stale;
        } else if (m_model.protection[current] != Protection::None) {
            expected.messages << createFailure(m_model.current,
                                               saveRefusal(m_model.protection[current]));
            expected.mayWrite << fileName(m_model.current);
            m_model.sync = Model::Sync::Stale;
        } else {
            expected.writes << fileName(m_model.current);
            m_model.files[current] = encoded(now);
            m_model.sync = Model::Sync::Saved;
        }
        return QString();
    }

    QString expectSwitch(int chapter, const QString &before, Expected &expected)
    {
        const QString now = m_model.shown;
        const size_t target = size_t(chapter);
        // Auto-save is off from the switch's first step; only a completed switch turns it on.
        m_model.armed = false;
        if (!m_model.files[target] || m_model.folderAway) {
            // Not there: the editor is emptied, then the file is created.
            if (!now.isEmpty())
                return QStringLiteral("switching to the absent chapter %1 left %2 in the editor")
                    .arg(chapter)
                    .arg(quoted(now));
            if (m_model.folderAway) {
                expected.messages << createFailure(chapter, systemText(ENOENT));
                return QString();
            }
            expected.writes << fileName(chapter);
            m_model.files[target] = QByteArray();
            m_model.current = chapter;
            m_model.armed = true;
            m_model.sync = Model::Sync::Saved;
            return QString();
        }
        if (m_model.protection[target] == Protection::Locked) {
            expected.messages << openFailure(chapter, systemText(EWOULDBLOCK));
            if (now != before)
                return QStringLiteral("the failed switch to chapter %1 changed the text to %2")
                    .arg(chapter)
                    .arg(quoted(now));
            return QString();
        }
        const std::optional<QString> text = decoded(*m_model.files[target]);
        if (!text)
            return QStringLiteral("chapter %1's file is not GB18030").arg(chapter);
        if (memo()->toPlainText() != loadedPlainText(*text))
            return QStringLiteral("switching to chapter %1 shows %2, its file holds %3")
                .arg(chapter)
                .arg(quoted(memo()->toPlainText()), quoted(*text));
        m_model.current = chapter;
        m_model.armed = true;
        m_model.sync = Model::Sync::Loaded;
        return QString();
    }

    // Compares the failure display, the writes, the chapter state and the files with the model.
    QString check(const Expected &expected, qsizetype shownBefore)
    {
        const QStringList messages = m_fixture.failures.shown.mid(shownBefore);
        if (messages != expected.messages)
            return QStringLiteral("the failure display showed [%1], expected [%2]")
                .arg(messages.join(QLatin1String(" | ")),
                     expected.messages.join(QLatin1String(" | ")));

        QStringList writes = m_writes->takeWrites();
        for (const QString &name : expected.mayWrite)
            writes.removeOne(name);
        if (writes != expected.writes)
            return QStringLiteral("the step wrote [%1], expected [%2]")
                .arg(writes.join(QLatin1String(", ")), expected.writes.join(QLatin1String(", ")));

        const ChapterState &state = m_form->chapters().state();
        if (state.CurrentChapter != m_model.current || state.AutoSaveArmed != m_model.armed)
            return QStringLiteral("chapter %1 with auto-save %2, expected chapter %3 with %4")
                .arg(state.CurrentChapter)
                .arg(QLatin1String(state.AutoSaveArmed ? "armed" : "disarmed"))
                .arg(m_model.current)
                .arg(QLatin1String(m_model.armed ? "armed" : "disarmed"));

        const std::optional<QByteArray> shownBytes = encoded(m_model.shown);
        if (!shownBytes)
            return QStringLiteral("the editor holds %1, which no file can hold")
                .arg(quoted(m_model.shown));

        // Nothing but start-up creates the chapter folder.
        if (QFileInfo::exists(QStringLiteral("novel")) == m_model.folderAway)
            return QStringLiteral("the chapter folder is %1")
                .arg(QLatin1String(m_model.folderAway ? "back, expected away" : "missing"));
        const QString folder = m_model.folderAway ? AwayFolder : QStringLiteral("novel");
        for (int chapter = 1; chapter <= 4; ++chapter) {
            const std::optional<QByteArray> &modelled = m_model.files[size_t(chapter)];
            const QString path = chapterPath(chapter, folder);
            const bool present = QFileInfo::exists(path);
            if (present != modelled.has_value())
                return QStringLiteral("chapter %1's file is %2")
                    .arg(chapter)
                    .arg(QLatin1String(present ? "there, expected none" : "missing"));
            const QByteArray actual = present ? ChapterDirFixture::read(path) : QByteArray();
            if (present && actual != *modelled)
                return QStringLiteral("chapter %1's file holds %2, expected %3")
                    .arg(chapter)
                    .arg(quoted(decoded(actual).value_or(QString::fromLatin1(actual.toHex()))),
                         quoted(decoded(*modelled).value_or(QString())));
            // The promise itself: the shown chapter's file holds exactly the editor's text, or,
            // right after it was loaded, the same text with its line breaks not yet made CR LF.
            if (!m_model.armed || chapter != m_model.current)
                continue;
            if (m_model.sync == Model::Sync::Saved && actual != *shownBytes)
                return QStringLiteral("chapter %1's file holds %2, the editor shows %3")
                    .arg(chapter)
                    .arg(quoted(decoded(actual).value_or(QString())), quoted(m_model.shown));
            if (m_model.sync == Model::Sync::Loaded &&
                loadedPlainText(decoded(actual).value_or(QString())) != memo()->toPlainText())
                return QStringLiteral("chapter %1's file holds %2, the editor shows %3")
                    .arg(chapter)
                    .arg(quoted(decoded(actual).value_or(QString())), quoted(m_model.shown));
        }
        return QString();
    }

    MainWindowFixture m_fixture;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<FileWriteSpy> m_writes;
    bool m_active = false;
    std::array<int, 5> m_locks{-1, -1, -1, -1, -1};
    std::array<Protection, 5> m_applied{};
    Model m_model;
};

struct RunResult
{
    bool failed = false;
    size_t stepsRun = 0; // including the failing step
    QString message;
};

RunResult run(const std::vector<Operation> &ops)
{
    Session session;
    RunResult result;
    result.message = session.checkStart();
    for (const Operation &op : ops) {
        if (!result.message.isEmpty())
            break;
        ++result.stepsRun;
        result.message = session.step(op);
    }
    result.failed = !result.message.isEmpty();
    return result;
}

QString listing(const std::vector<Operation> &ops)
{
    QString text;
    for (size_t i = 0; i < ops.size(); ++i)
        text += QStringLiteral("  %1. %2\n").arg(i + 1).arg(describe(ops[i]));
    return text;
}

quint32 environmentNumber(const char *name, quint32 fallback)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestRandomEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesAlwaysHoldWhatTheEditorShows()
    {
        const quint32 seed =
            environmentNumber("QINGHE_RANDOM_SEED", QRandomGenerator::system()->generate());
        const int steps = int(environmentNumber("QINGHE_RANDOM_STEPS", DefaultSteps));
        qInfo("random editing: seed %u, %d steps (repeat with QINGHE_RANDOM_SEED=%u "
              "QINGHE_RANDOM_STEPS=%d)",
              seed, steps, seed, steps);

        std::vector<Operation> ops = generateOperations(seed, steps);
        const RunResult first = run(ops);
        if (!first.failed)
            return;

        qWarning("random editing: seed %u failed at step %zu of %d: %s; shrinking", seed,
                 first.stepsRun, steps, qPrintable(first.message));
        ops.resize(first.stepsRun);
        QElapsedTimer clock;
        clock.start();
        const std::vector<Operation> shortest = shrinkFailingList<Operation>(
            ops, [](const std::vector<Operation> &list) { return run(list).failed; },
            ShrinkTimeLimitMs);
        const RunResult last = run(shortest);
        // One pass of arg(): the texts substituted may hold anything.
        const QString report =
            QStringLiteral("seed %1 fails at step %2 of %3: %4\n"
                           "Shortest failing list found (%5 steps, %6 s of shrinking):\n%7"
                           "which fails with: %8")
                .arg(QString::number(seed), QString::number(first.stepsRun), QString::number(steps),
                     first.message, QString::number(shortest.size()),
                     QString::number(clock.elapsed() / 1000), listing(shortest), last.message);
        QFAIL(qPrintable(report));
    }
};

QTEST_MAIN(TestRandomEditing)
#include "tst_randomediting.moc"
