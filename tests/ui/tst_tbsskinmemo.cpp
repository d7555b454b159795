/*
 * Runs TbsSkinMemo through Qt Test slots, most of them table-driven, where each _data slot's rows
 * reach the test through QFETCH. Each test builds its own editor, then drives it by keys,
 * input-method events, clipboard pastes or direct document edits. It checks four things: when the
 * changed signal fires, how it is ordered against painting and the display wait, the capacity
 * limits, and whether text() keeps matching CodePage's encoding of the document. The helpers
 * perform, holdAbcWithBSelected, PaintCounter and withCrLfBreaks are shared between tests. The
 * clipboard is the one global clipboard, so every test that pastes first sets the clipboard
 * contents it needs.
 */
#include "tests/support/codepagesamples.h"
#include "tests/support/failuremessage.h"
#include "text/codepage.h"
#include "ui/tbsskinmemo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <optional>

namespace {

// Makes every line break CR LF the way a chapter load does: a byte 0x81..0xFE takes the next
// byte with it unseen, CR LF stays, a lone CR or LF becomes CR LF.
QByteArray withCrLfBreaks(const QByteArray &bytes)
{
    // Example: "a\rb\nc" becomes "a\r\nb\r\nc". "\x81\n" is copied unchanged, because the lead
    // byte swallows the line feed, and a trailing lone lead byte is copied as a plain byte.
    QByteArray result;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // The lead-byte check comes before the line-break checks, so a CR or LF that follows a
        // lead byte is never rewritten.
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            result.append(bytes[i]).append(bytes[i + 1]);
            ++i;
        } else if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            result.append("\r\n");
            ++i;
        } else if (b == '\r' || b == '\n') {
            result.append("\r\n");
        } else {
            result.append(bytes[i]);
        }
    }
    return result;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // This is read by the tests after the filter has been installed on the editor's viewport, so
    // paints from before installation are not counted.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every event, paint included, go on to the viewport unchanged.
        return false;
    }
};

// The editor's text "abc" with its "b" selected, where a paste lands.
void holdAbcWithBSelected(TbsSkinMemo &memo)
{
    // After this the caret selection runs from position 1 to 2, covering "b", so a paste replaces
    // only that character.
    memo.setPlainText(QStringLiteral("abc"));
    QTextCursor selection = memo.textCursor();
    selection.setPosition(1);
    selection.setPosition(2, QTextCursor::KeepAnchor);
    memo.setTextCursor(selection);
}

} // namespace

// Each private slot is one test, and a slot named X_data supplies the rows for slot X. Each test
// makes its own TbsSkinMemo on the stack, so no editor state carries over from one test to the
// next.
class TestTbsSkinMemo : public QObject
{
    Q_OBJECT

    // A writer's edit named in a test table: "key x", "enter", "backspace", "delete", "left",
    // "commit TEXT" (input-method text) or "paste TEXT" (Ctrl+V of the text).
    static void perform(TbsSkinMemo &memo, const QString &operation)
    {
        // Dispatches on the operation string. For "commit " and "paste " the text after the prefix
        // (7 and 6 characters) is the payload, and any other string fails the test.
        if (operation == QLatin1String("key x")) {
            QTest::keyClick(&memo, Qt::Key_X);
        } else if (operation == QLatin1String("enter")) {
            QTest::keyClick(&memo, Qt::Key_Return);
        } else if (operation == QLatin1String("backspace")) {
            QTest::keyClick(&memo, Qt::Key_Backspace);
        } else if (operation == QLatin1String("delete")) {
            QTest::keyClick(&memo, Qt::Key_Delete);
        } else if (operation == QLatin1String("left")) {
            QTest::keyClick(&memo, Qt::Key_Left);
        } else if (operation.startsWith(QLatin1String("commit "))) {
            QInputMethodEvent commit;
            // A commit string with no preedit inserts text exactly as an input method finishing a
            // word would.
            commit.setCommitString(operation.mid(7));
            QCoreApplication::sendEvent(&memo, &commit);
        } else if (operation.startsWith(QLatin1String("paste "))) {
            // The text goes through the global clipboard, so the paste follows the editor's own
            // Ctrl+V path.
            QGuiApplication::clipboard()->setText(operation.mid(6));
            QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown operation ") + operation));
        }
    }

private Q_SLOTS:
    // While the document announces an edit, the editor tells the text it removed, whichever
    // way the text goes: a screen reader hears it instead of as many spaces.
    void removedTextIsTold_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("removed");
        // A clear or a full replace removes the whole text including the document's final line
        // break, which is why the expected removal ends in "\n".
        QTest::newRow("cleared") << "clear" << QStringList{"ab\ncd\n"};
        QTest::newRow("replaced") << "replace" << QStringList{"ab\ncd\n"};
        QTest::newRow("a selection deleted") << "delete" << QStringList{"b\nc"};
    }
    void removedTextIsTold()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, removed);
        TbsSkinMemo memo;
        // The loaded CR LF becomes one "\n" in the document, so the plain text is "ab\ncd".
        memo.replaceText(QByteArray("ab\r\ncd"));
        QStringList told;
        // The editor is queried inside the contentsChange handler, while the removal is still
        // being announced. Only announcements that remove something are recorded.
        connect(memo.document(), &QTextDocument::contentsChange, &memo,
                [&](int from, int charsRemoved, int) {
                    if (charsRemoved > 0)
                        told << memo.removedText(from, charsRemoved);
                });
        if (edit == QLatin1String("clear")) {
            memo.clear();
        } else if (edit == QLatin1String("replace")) {
            memo.replaceText(QByteArray("x"));
        } else {
            QTextCursor cursor = memo.textCursor();
            cursor.setPosition(1);
            // Positions 1 to 4 of "ab\ncd" cover "b", the line break and "c", giving "b\nc".
            cursor.setPosition(4, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        QCOMPARE(told, removed);
    }

    // The writer sees a typed character before the change event's handler (the save) runs,
    // and the event still comes before the key's own handling returns.
    void writersEditIsPaintedBeforeTheChangeEvent_data()
    {
        QTest::addColumn<bool>("inputMethod");
        QTest::newRow("key") << false;
        QTest::newRow("input-method text") << true;
    }
    void writersEditIsPaintedBeforeTheChangeEvent()
    {
        QFETCH(bool, inputMethod);
        TbsSkinMemo memo;
        memo.resize(300, 200);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setFocus();
        // Pending show and focus paints are flushed before the counter is installed, so it sees
        // only paints caused by the edit.
        QCoreApplication::processEvents();
        PaintCounter counter;
        memo.viewport()->installEventFilter(&counter);
        // -1 means changed never fired. Both checks run right after the synchronous key click or
        // event, so the signal must fire within it.
        int paintsAtChange = -1;
        // Records how many viewport paints had happened when changed fired, which puts the
        // paint-before-save order into one number.
        connect(&memo, &TbsSkinMemo::changed, [&] { paintsAtChange = counter.paints; });
        if (inputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("字"));
            QCoreApplication::sendEvent(&memo, &commit);
        } else {
            QTest::keyClick(&memo, Qt::Key_X);
        }
        QVERIFY2(paintsAtChange >= 0, "no change event during the edit");
        QVERIFY2(paintsAtChange > 0, "the change event came before the edit was painted");
    }

    // A writer's change is saved only once the display has drawn it: after painting the
    // change the editor waits for the display, then raises the change event; an event that
    // changes nothing, or is refused, leaves the display alone.
    void changeEventWaitsForTheDisplay_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("steps");
        // The display wait must log first, after at least one paint and with the edited text
        // already in text(); only then does changed see the same text.
        const QStringList drawnThenChanged{"drawn after a paint: abcx", "changed: abcx"};
        QTest::newRow("a key") << "key x" << drawnThenChanged;
        QTest::newRow("enter") << "enter"
                               << QStringList{"drawn after a paint: abc\r\n", "changed: abc\r\n"};
        QTest::newRow("backspace")
            << "backspace" << QStringList{"drawn after a paint: ab", "changed: ab"};
        QTest::newRow("input-method text") << "commit x" << drawnThenChanged;
        // A caret move and a delete at the end change no text, so neither the display wait nor
        // changed may run.
        QTest::newRow("a caret move") << "left" << QStringList();
        QTest::newRow("delete at the end") << "delete" << QStringList();
        // With a 3-byte capacity and "abc" loaded, the fourth byte is refused, and a refused key
        // must also leave the log empty.
        QTest::newRow("a key past the capacity") << "full key x" << QStringList();
    }
    void changeEventWaitsForTheDisplay()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, steps);
        TbsSkinMemo memo;
        if (operation.startsWith(QLatin1String("full ")))
            memo.setCapacity(TextCapacity{3, 1, 3});
        memo.replaceText(QByteArray("abc"));
        memo.resize(300, 200);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setFocus();
        // Places the caret after "abc", so "key x" appends, "backspace" removes "c" and "delete"
        // has nothing to remove.
        memo.moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
        PaintCounter counter;
        memo.viewport()->installEventFilter(&counter);
        const auto shown = [&] { return QString::fromLatin1(memo.text()); };
        QStringList log;
        // The display wait is the hook the editor calls before announcing a writer's change. The
        // log tags it with whether a paint had already reached the viewport.
        memo.setDisplayWait([&] {
            log << (counter.paints > 0 ? QStringLiteral("drawn after a paint: ")
                                       : QStringLiteral("drawn before any paint: ")) +
                       shown();
        });
        connect(&memo, &TbsSkinMemo::changed,
                [&] { log << QStringLiteral("changed: ") + shown(); });
        // Strips the five-character "full " prefix, which only selects the capacity setup.
        const QString action =
            operation.startsWith(QLatin1String("full ")) ? operation.mid(5) : operation;
        perform(memo, action);
        QCOMPARE(log, steps);
    }

    // Changes the program makes itself are announced at once, without waiting for a paint.
    void programsOwnChangesAreAnnouncedAtOnce()
    {
        // The editor is never shown here, so no paint can come; both signals must arrive before
        // each call returns.
        TbsSkinMemo memo;
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        memo.insertPlainText(QStringLiteral("appended"));
        QCOMPARE(spy.count(), 1);
        memo.replaceText(QByteArray("replaced"));
        QCOMPARE(spy.count(), 2);
    }

    // Each row gives a starting text, an operation and how many changed signals it must produce.
    void changeEventOnlyForRealChanges_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("changes");
        QTest::newRow("typing a character") << "ab"
                                            << "type" << 1;
        QTest::newRow("backspace") << "ab"
                                   << "backspace" << 1;
        QTest::newRow("backspace at the start") << ""
                                                << "backspace" << 0;
        QTest::newRow("clear of an empty editor") << ""
                                                  << "clear" << 0;
        QTest::newRow("clear of a text") << "ab"
                                         << "clear" << 1;
        QTest::newRow("formatting") << "ab"
                                    << "bold" << 0;
        QTest::newRow("input-method composition") << "ab"
                                                  << "preedit" << 0;
        QTest::newRow("input-method commit") << "ab"
                                             << "commit" << 1;
        QTest::newRow("replacing with the same text") << "ab"
                                                      << "replace same" << 0;
        QTest::newRow("replacing with another text") << "ab"
                                                     << "replace other" << 1;
        QTest::newRow("undo") << "ab"
                              << "type and undo" << 2;
    }
    void changeEventOnlyForRealChanges()
    {
        QFETCH(QString, start);
        QFETCH(QString, operation);
        QFETCH(int, changes);
        TbsSkinMemo memo;
        memo.show();
        // setPlainText runs before the spy is created, so loading the start text is not counted.
        memo.setPlainText(start);
        memo.moveCursor(QTextCursor::End);
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        if (operation == QLatin1String("type")) {
            QTest::keyClick(&memo, Qt::Key_X);
        } else if (operation == QLatin1String("backspace")) {
            QTest::keyClick(&memo, Qt::Key_Backspace);
        } else if (operation == QLatin1String("clear")) {
            memo.clear();
        } else if (operation == QLatin1String("bold")) {
            memo.selectAll();
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            // The format is merged into a copy of the editor's cursor. It changes no characters,
            // so no signal is expected.
            memo.textCursor().mergeCharFormat(bold);
        } else if (operation == QLatin1String("preedit")) {
            // A preedit string shows composition in progress without committing it, and it must
            // not count as a change.
            QInputMethodEvent event(QStringLiteral("ni"), {});
            QCoreApplication::sendEvent(&memo, &event);
        } else if (operation == QLatin1String("commit")) {
            QInputMethodEvent preedit(QStringLiteral("ni"), {});
            QCoreApplication::sendEvent(&memo, &preedit);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("你"));
            QCoreApplication::sendEvent(&memo, &commit);
        } else if (operation == QLatin1String("replace same")) {
            // The same bytes as the current text, so the load changes nothing and must stay
            // silent.
            memo.replaceText(CodePage::encode(start));
        } else if (operation == QLatin1String("replace other")) {
            memo.replaceText(QByteArray("other"));
        } else if (operation == QLatin1String("type and undo")) {
            QTest::keyClick(&memo, Qt::Key_X);
            memo.undo();
        }
        QCOMPARE(spy.count(), changes);
    }

    // The bytes the editor gives out stay those of its whole text through any edit.
    void bytesFollowRandomEdits()
    {
        // A fresh seed on every run widens coverage. It is logged and put in the failure message
        // so a failing sequence can be replayed.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        // The pieces mix ASCII, multi-character Chinese, line breaks, a surrogate pair, U+2028 and
        // an empty string. The empty piece turns a replacement into a pure deletion.
        const QStringList pieces = {QStringLiteral("a"),      QStringLiteral("第一章"),
                                    QStringLiteral("\n"),     QStringLiteral("x\ny"),
                                    QStringLiteral("\n\n"),   QStringLiteral("😀"),
                                    QStringLiteral("\u2028"), QString()};
        TbsSkinMemo memo;
        // The start text includes a lead-byte pair between CR LF breaks, so edits meet two-byte
        // characters from the first step.
        memo.replaceText(QByteArray("start\r\n\xb5\xda\r\nend"));
        for (int step = 0; step < 2000; ++step) {
            QTextCursor cursor = memo.textCursor();
            // characterCount counts the document's final paragraph separator, so valid caret
            // positions are 0 to characterCount() - 1. bounded(length + 1) yields exactly that
            // range.
            const int length = memo.document()->characterCount() - 1;
            cursor.setPosition(int(random.bounded(length + 1)));
            switch (random.bounded(4)) {
            case 0:
                cursor.insertText(pieces.at(int(random.bounded(pieces.size()))));
                break;
            case 1:
                // The second position may fall before, after or on the first, so selections can be
                // reversed or empty.
                cursor.setPosition(int(random.bounded(length + 1)), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            case 2:
                cursor.setPosition(int(random.bounded(length + 1)), QTextCursor::KeepAnchor);
                cursor.insertText(pieces.at(int(random.bounded(pieces.size()))));
                break;
            default:
                // Undo may find nothing to undo; that case must also keep the bytes in step.
                memo.undo();
                break;
            }
            // After every step, text() must equal a fresh encoding of the whole document.
            if (memo.text() != CodePage::encode(memo.toPlainText()))
                QFAIL(qPrintable(
                    QStringLiteral("bytes out of step at step %1, seed %2").arg(step).arg(seed)));
        }
    }

    // A loaded text is taken as its bytes; edits after it must still match the document.
    void replacedTextStaysInStepWithEdits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lines") << QByteArray("a\r\nb\r\n");
        QTest::newRow("chinese") << QByteArray("\xb5\xda\xd2\xbb\r\n\xd5\xc2");
        // The lead byte 0x81 takes the CR with it, so this row checks that the pairing survives
        // the load and later edits.
        QTest::newRow("lead byte hides cr") << QByteArray("\x81\r\nx\r\ny");
        QTest::newRow("cut-off lead byte") << QByteArray("x\r\n\x81");
        // The explicit length 6 keeps the NUL byte and the bytes after it, which the C-string
        // constructor would stop at.
        QTest::newRow("nul and 0xff") << QByteArray("a\0\xff\r\nb", 6);
        QTest::newRow("four-byte form") << QByteArray("\x94\x39\xfc\x36\r\n");
    }
    void replacedTextStaysInStepWithEdits()
    {
        QFETCH(QByteArray, bytes);
        TbsSkinMemo memo;
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        memo.replaceText(bytes);
        // One changed signal for the load, and text() must hand back exactly the loaded bytes.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(memo.text(), bytes);
        QCOMPARE(CodePage::encode(memo.toPlainText()), bytes);
        // Both positions are computed once, before the first insertion. "z\n" is inserted at each,
        // and the bytes are compared after each insertion.
        for (const int position : {0, memo.document()->characterCount() - 1}) {
            QTextCursor cursor(memo.document());
            cursor.setPosition(position);
            cursor.insertText(QStringLiteral("z\n"));
            QCOMPARE(memo.text(), CodePage::encode(memo.toPlainText()));
        }
    }

    void pastedLoneBreaksComeOutAsCrLf()
    {
        TbsSkinMemo memo;
        // A lone CR, a lone LF and a CR LF each become exactly one CR LF in the bytes.
        memo.insertPlainText(QStringLiteral("a\rb\nc\r\nd"));
        QCOMPARE(memo.text(), QByteArray("a\r\nb\r\nc\r\nd"));
    }

    void replaceResetsCaret()
    {
        TbsSkinMemo memo;
        memo.replaceText(QByteArray("one\r\ntwo"));
        // A load puts the caret at 0 and clears the undo history, so undo cannot reach back before
        // it.
        QCOMPARE(memo.textCursor().position(), 0);
        QCOMPARE(memo.toPlainText(), QStringLiteral("one\ntwo"));
        QVERIFY(!memo.document()->isUndoAvailable());
    }

    // A clipboard whose holder does not answer would freeze the window for seconds: the
    // editor's own paste does nothing and its menu offers no Paste, without asking it.
    void silentClipboardHolderIsNotAsked()
    {
        TbsSkinMemo memo;
        memo.setPlainText(QStringLiteral("ab"));
        memo.moveCursor(QTextCursor::End);
        // The clipboard really holds text, so only the check can explain why nothing is pasted.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        bool silent = true;
        int asked = 0;
        // The check returns true while the holder is meant to be silent, and it counts how often
        // the editor asks.
        memo.setClipboardCheck([&] {
            ++asked;
            return silent;
        });
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&memo, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(memo.toPlainText(), QStringLiteral("ab"));
        // Both paste keys are refused, so the text is unchanged and no signal is raised.
        QCOMPARE(spy.count(), 0);
        const auto pasteEnabled = [&] {
            // Builds a fresh context menu and reports whether its Paste item is enabled. A missing
            // item counts as enabled, so the first check also fails if the item is absent.
            const auto menu = memo.createContextMenu();
            for (const QAction *action : menu->actions())
                if (action->text() == QStringLiteral("粘贴"))
                    return action->isEnabled();
            return true;
        };
        QVERIFY(!pasteEnabled());
        // One check each for Ctrl+V, Shift+Insert and the menu build, so the editor asks exactly
        // once per action.
        QCOMPARE(asked, 3);

        silent = false; // the holder answers again: everything as usual
        // This menu is built while the check reports the holder as answering, so Paste is offered
        // again and Ctrl+V inserts the clipboard text at the end.
        QVERIFY(pasteEnabled());
        QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo.toPlainText(), QStringLiteral("abpasted"));
    }

    // An X clipboard that nobody holds (a fresh session, or its holder has ended) hands out
    // data with no forms at all, on which Qt's own paste crashes. Whichever way the editor
    // pastes, data without text inserts nothing: the selection stays and nothing is saved.
    // The keyboard's requests for the context menu, the menu key and Shift+F10, open it at
    // the editor's centre; F10 alone is a menu request the window answers with nothing.
    void keyboardOpensTheContextMenuAtTheCentre_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        // Only Shift+F10 is expected to open the menu. F10 alone and Ctrl+F10 must open nothing
        // and insert nothing.
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+F10") << int(Qt::Key_F10) << int(Qt::ControlModifier) << false;
    }

    void keyboardOpensTheContextMenuAtTheCentre()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        TbsSkinMemo memo;
        memo.resize(300, 200);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setPlainText(QStringLiteral("abc"));
        std::optional<QPoint> shownAt;
        QStringList items;
        // The menu runs its own loop; it is read and closed from within it.
        QTimer::singleShot(0, &memo, [&] {
            // With no popup open, as for the rows that open nothing, shownAt stays empty.
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            shownAt = popup->pos();
            for (const QAction *action : popup->actions())
                items << action->text();
            // Closing the popup ends the menu's own loop, so the key click can return.
            popup->close();
        });
        QTest::keyClick(&memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Runs the zero-delay timer in the rows where no menu loop ran it.
        QCoreApplication::processEvents();
        QCOMPARE(shownAt.has_value(), opens);
        QCOMPARE(memo.toPlainText(), QStringLiteral("abc"));
        if (!opens)
            return;
        // The popup's top-left corner must sit at the editor's centre in global coordinates.
        QCOMPARE(*shownAt, memo.mapToGlobal(memo.rect().center()));
        // The first item's label is compared, which pins the order of the menu's items.
        QCOMPARE(items.first(), QStringLiteral("撤消"));
    }

    void pasteWithoutTextInsertsNothing_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("way");
        // Twelve rows: each of four clipboard states is pasted in each of three ways, with rows
        // named "held, way".
        for (const char *way : {"ctrl+v", "shift+insert", "menu"}) {
            for (const char *held : {"no forms", "cleared", "picture only", "empty text"})
                QTest::addRow("%s, %s", held, way) << held << way;
        }
    }
    void pasteWithoutTextInsertsNothing()
    {
        QFETCH(QString, held);
        QFETCH(QString, way);
        TbsSkinMemo memo;
        holdAbcWithBSelected(memo);
        // The menu is built while the clipboard holds text, as when its holder ends while the
        // menu is open.
        QClipboard *clipboard = QGuiApplication::clipboard();
        // While text is held, the menu's Paste item is enabled; it stays enabled when the
        // clipboard changes after the build.
        clipboard->setText(QStringLiteral("earlier"));
        const auto menu = memo.createContextMenu();
        if (held == QLatin1String("no forms"))
            clipboard->setMimeData(new QMimeData); // NOLINT(cppcoreguidelines-owning-memory)
        else if (held == QLatin1String("cleared"))
            clipboard->clear();
        else if (held == QLatin1String("picture only"))
            clipboard->setImage(QImage(4, 4, QImage::Format_RGB32));
        else
            clipboard->setText(QString());
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);

        if (way == QLatin1String("ctrl+v")) {
            QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        } else if (way == QLatin1String("shift+insert")) {
            QTest::keyClick(&memo, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            QAction *paste = nullptr;
            for (QAction *action : menu->actions())
                if (action->text() == QStringLiteral("粘贴"))
                    paste = action;
            // The row fails here if the menu has no Paste item or the item was built disabled.
            QVERIFY(paste && paste->isEnabled());
            paste->trigger();
        }
        QCOMPARE(memo.toPlainText(), QStringLiteral("abc"));
        // The "b" selection must survive, so a failed paste does not remove it as a replacement
        // would.
        QCOMPARE(memo.textCursor().selectedText(), QStringLiteral("b"));
        QCOMPARE(spy.count(), 0);
    }

    // The editor pastes the data's text alone, in place of the selection, even where the
    // holder offers a Markdown or HTML form first.
    void pasteTakesTheTextAlone_data()
    {
        QTest::addColumn<QByteArray>("firstForm");
        QTest::addColumn<QByteArray>("firstData");
        // An empty form name leaves text as the only form offered.
        QTest::newRow("text alone") << QByteArray() << QByteArray();
        QTest::newRow("markdown first") << QByteArray("text/markdown") << QByteArray("**x**");
        QTest::newRow("html first") << QByteArray("text/html") << QByteArray("<b>x</b>");
    }
    void pasteTakesTheTextAlone()
    {
        QFETCH(QByteArray, firstForm);
        QFETCH(QByteArray, firstData);
        TbsSkinMemo memo;
        holdAbcWithBSelected(memo);
        auto *data = new QMimeData; // NOLINT(cppcoreguidelines-owning-memory)
        if (!firstForm.isEmpty())
            data->setData(QString::fromLatin1(firstForm), firstData);
        // The text itself is Markdown-like, so the test can tell whether it was taken as plain
        // text.
        data->setText(QStringLiteral("**第\n一**\n"));
        QGuiApplication::clipboard()->setMimeData(data);
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);

        QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        // Only the plain text is inserted in place of "b", and its two line feeds become CR LF.
        QCOMPARE(memo.text(), QByteArray("a**\xb5\xda\r\n\xd2\xbb**\r\nc"));
        // "a" plus the 8 pasted characters ("**", one character, "\n", one character, "**", "\n")
        // puts the caret at 9.
        QCOMPARE(memo.textCursor().position(), 9);
        QVERIFY(!memo.textCursor().hasSelection());
        QCOMPARE(spy.count(), 1);
        memo.undo(); // one step, as Qt's own paste
        QCOMPARE(memo.toPlainText(), QStringLiteral("abc"));
    }

    // Each limit refuses a text on its own: too many bytes, paragraphs, or bytes in one.
    void capacityRefusesLoads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("held");
        // Limits of 21 bytes, 3 paragraphs and 10 bytes per paragraph: 10 + 2 + 5 + 2 + 2 = 21
        // bytes in 3 paragraphs, the longest being 10.
        QTest::newRow("at every limit") << QByteArray("0123456789\r\n01234\r\nab") << true;
        QTest::newRow("one byte too many") << QByteArray("0123456789\r\n01234\r\nabc") << false;
        QTest::newRow("one paragraph too many") << QByteArray("a\r\nb\r\nc\r\nd") << false;
        // Eleven bytes in one paragraph, which passes the other two limits.
        QTest::newRow("one paragraph too long") << QByteArray("0123456789a") << false;
        // The editor reads a lead byte with the byte after it: that line feed breaks nothing.
        QTest::newRow("one paragraph too long across a lead byte's line feed")
            << QByteArray("01234\x81\n0123") << false;
        // The swallowed line feed leaves 3 paragraphs and 10 bytes, so the load is held.
        QTest::newRow("a lead byte's line feed adds no paragraph")
            << QByteArray("a\x81\nb\r\nc\r\nd") << true;
    }
    void capacityRefusesLoads()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, held);
        TbsSkinMemo memo;
        // The same 21, 3 and 10 limits as the table, with a valid text loaded first so that a
        // refusal can be seen to keep it.
        memo.setCapacity(TextCapacity{21, 3, 10});
        memo.replaceText(QByteArray("one\r\ntwo"));
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        // messageOf yields the failure message the call raised, or NoFailure. A refused load must
        // raise exactly this message.
        QCOMPARE(messageOf([&] { memo.replaceText(text); }),
                 held ? NoFailure : QStringLiteral("Text exceeds memo capacity"));
        QCOMPARE(memo.text(), held ? text : QByteArray("one\r\ntwo"));
        // A refused load keeps the old bytes and raises no signal; a held one raises exactly one.
        QCOMPARE(spy.count(), held ? 1 : 0);
    }

    // Typing, input-method text and the editor's own paste never take the text past the
    // capacity: what would is refused whole, and no change is announced.
    void capacityRefusesInsertions_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("after");
        QTest::newRow("a key within the limit") << "key x"
                                                << "abc"
                                                << "abcx";
        // "0123456789\n012345678" encodes to 10 + 2 + 9 = 21 bytes, so one more key is over the
        // byte limit.
        QTest::newRow("a key past the byte limit") << "key x"
                                                   << "0123456789\n012345678"
                                                   << "";
        QTest::newRow("a key past the paragraph length") << "key x"
                                                         << "0123456789"
                                                         << "";
        // Three paragraphs is the limit, so a fourth from Enter is refused.
        QTest::newRow("enter past the paragraph limit") << "enter"
                                                        << "a\nb\nc"
                                                        << "";
        QTest::newRow("enter within the limit") << "enter"
                                                << "a\nb"
                                                << "a\nb\n";
        // Removing a byte from a full paragraph is always allowed.
        QTest::newRow("backspace at the limit") << "backspace"
                                                << "0123456789"
                                                << "012345678";
        QTest::newRow("input method past the limit") << "commit 第一"
                                                     << "012345678"
                                                     << "";
        QTest::newRow("input method within the limit") << "commit 第"
                                                       << "01234567"
                                                       << "01234567第";
        // Four pasted lines would make four paragraphs, so the whole paste is refused rather than
        // cut short.
        QTest::newRow("paste past the paragraph limit") << "paste x\ny\nz\nw"
                                                        << "a"
                                                        << "";
        QTest::newRow("paste within the limit") << "paste x\ny"
                                                << "a"
                                                << "ax\ny";
    }
    void capacityRefusesInsertions()
    {
        QFETCH(QString, operation);
        QFETCH(QString, start);
        QFETCH(QString, after);
        TbsSkinMemo memo;
        memo.setCapacity(TextCapacity{21, 3, 10});
        memo.setPlainText(start);
        memo.moveCursor(QTextCursor::End);
        QSignalSpy spy(&memo, &TbsSkinMemo::changed);
        perform(memo, operation);
        // An empty "after" means the operation must be refused: the text stays as it started and
        // no signal is raised.
        const QString expected = after.isEmpty() ? start : after;
        QCOMPARE(memo.toPlainText(), expected);
        QCOMPARE(memo.text(), CodePage::encode(expected));
        QCOMPARE(spy.count(), after.isEmpty() ? 0 : 1);
    }

    // The editor gives back every character that decoding can give, and so every chapter's
    // bytes: what the chapter's text is built on.
    void editorKeepsEveryDecodedCharacter()
    {
        // Every character decoding can give, and every escape, alone and in runs.
        QString all;
        // Each escape is placed between two copies with an 'x' in between, so it appears alone and
        // beside ordinary text.
        for (char16_t escape = 0xDC00; escape <= 0xDCFF; ++escape)
            all.append(QChar(escape)).append(QLatin1Char('x')).append(QChar(escape));
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // Surrogate code points cannot stand alone as characters, and isChangedByEditor
            // filters out the rest that the editor alters.
            if (!isSurrogate(c) && !isChangedByEditor(c))
                all.append(character(c));
        }
        for (char16_t escape = 0xDC00; escape <= 0xDCFF; ++escape)
            all.append(QChar(escape));

        TbsSkinMemo edit;
        edit.setPlainText(all);
        const QString kept = edit.toPlainText();
        // Sizes are compared first, so the loop below can index both strings at every position.
        QCOMPARE(kept.size(), all.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            // Reports the first differing UTF-16 unit, with its units shown through unitsOf.
            if (kept[i] != all[i]) {
                QFAIL(qPrintable(QStringLiteral("unit %1: %2 came back as %3")
                                     .arg(i)
                                     .arg(unitsOf(all.mid(i, 1)), unitsOf(kept.mid(i, 1)))));
            }
        }
    }

    void editorKeepsBytes_data()
    {
        QTest::addColumn<bool>("crLfBreaks");
        QTest::newRow("CR LF breaks only, as a load gives them") << true;
        QTest::newRow("any bytes") << false;
    }

    void editorKeepsBytes()
    {
        QFETCH(bool, crLfBreaks);

        // A fixed seed, offset differently for each row, makes every run see the same two byte
        // streams.
        QRandomGenerator random(CodePageRandomSeed + (crLfBreaks ? 1 : 2));
        TbsSkinMemo edit;
        for (int i = 0; i < 400; ++i) {
            // 399 strings of up to 199 bytes, then one of 65536 bytes for a long text.
            const int length = i < 399 ? random.bounded(200) : 65536;
            QByteArray bytes = randomBytes(random, length);
            if (crLfBreaks)
                bytes = withCrLfBreaks(bytes);
            edit.setPlainText(CodePage::decode(bytes));
            // Decoding, a pass through the editor and re-encoding must give the original bytes
            // back exactly.
            const QByteArray back = CodePage::encode(edit.toPlainText());
            if (back != bytes) {
                QFAIL(qPrintable(QStringLiteral("string %1: %2 came back from the editor as %3")
                                     .arg(i)
                                     .arg(hexOf(bytes), hexOf(back))));
            }
        }
    }
};

// Supplies main, which creates the application object needed by the widgets and the clipboard and
// runs every private slot. The moc include below is required because the Q_OBJECT test class is
// defined in this .cpp file.
QTEST_MAIN(TestTbsSkinMemo)
#include "tst_tbsskinmemo.moc"
