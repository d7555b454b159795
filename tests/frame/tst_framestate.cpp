/*
 * Exercises FrameState, which tracks a frame's maximize, restore, roll-up and un-roll, together
 * with the system menu built from it. A small Window struct pairs a state with the window's bounds
 * and applies whatever rectangle a state call returns; an empty result leaves the bounds as they
 * were. reach() drives a fresh Window through the calls a user would make to arrive at each of
 * five states. The tables then check flags, bounds, menu text, the caption double-click step and
 * where performing that step leaves the window. They also cover what happens after the window
 * system changes maximization behind the frame's back.
 */
#include "frame/framestate.h"
#include "frame/systemmenuitem.h"

#include <QTest>

namespace {

// The bounds every Window starts with; restore and un-roll tests expect to come back here.
const QRect Normal(206, 137, 870, 479);
// The rectangle that maximize fills. Its height of 1000 is what unrolledHeight records when the
// window is rolled up while maximized.
const QRect WorkArea(0, 0, 1280, 1000);
// Rolling up keeps x, y and width and sets the height to this value, so Normal becomes (206, 137,
// 870, 30).
const int RolledUpHeight = 30;

// The five states of the frame, each reached from a fresh state as a user would reach it.
enum Reached {
    NormalState,
    RolledUp,
    Maximized,
    // These two states differ only in order, and the tables show that the order matters.
    // Maximizing first and then rolling up leaves a 1280 by 30 bar that does not show as
    // maximized. Rolling up first and then maximizing fills the work area, with the roll-up kept
    // underneath.
    MaximizedThenRolledUp,
    RolledUpThenMaximized,
};

// Holds the state and the bounds it acts on, the way a real window would hold them, so the tests
// follow the bounds through each call.
struct Window
{
    FrameState state;
    QRect bounds = Normal;

    // State calls return no rectangle when a request changes nothing (see ignoredRequests), so the
    // bounds are replaced only on a real change.
    void apply(const std::optional<QRect> &next)
    {
        if (next)
            bounds = *next;
    }
    // Passes the current bounds so that a later restore can return to them, with WorkArea as the
    // maximize target.
    void maximize() { apply(state.maximize(bounds, WorkArea)); }
    void rollUp() { apply(state.rollUp(bounds, RolledUpHeight)); }
};

// Takes an int because the data tables store the state in an int column. NormalState and any
// unknown value fall to the default branch and leave the fresh Window untouched.
Window reach(int which)
{
    Window window;
    switch (which) {
    case RolledUp:
        window.rollUp();
        break;
    case Maximized:
        window.maximize();
        break;
    case MaximizedThenRolledUp:
        window.maximize();
        window.rollUp();
        break;
    case RolledUpThenMaximized:
        window.rollUp();
        window.maximize();
        break;
    default:
        break;
    }
    return window;
}

// The menu as the user reads it: texts in order, "-" for the separator, the label after a tab.
QStringList shown(const QList<SystemMenuItem> &items)
{
    QStringList texts;
    for (const SystemMenuItem &item : items) {
        // Separators are checked first, so a separator's own text is never shown; an item without
        // shortcut text gets no trailing tab.
        if (item.separator)
            texts << QStringLiteral("-");
        else if (item.shortcutText.isEmpty())
            texts << item.text;
        else
            texts << item.text + QLatin1Char('\t') + item.shortcutText;
    }
    return texts;
}

} // namespace

class TestFrameState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A default-constructed state remembers neither bounds nor height, and allows both moving and
    // resizing.
    void freshStateIsNormal()
    {
        const FrameState state;
        QVERIFY(!state.isMaximized());
        QVERIFY(!state.isRolledUp());
        QVERIFY(!state.isRolledUpWhileMaximized());
        QVERIFY(!state.restoreBounds());
        QVERIFY(!state.unrolledHeight());
        QVERIFY(state.canMove());
        QVERIFY(state.canResize());
    }

    // Every row of the state table: how the state looks, what the caption double-click does
    // and where it leaves the window, what the menu offers and what its Restore item does.
    void stateTable_data()
    {
        QTest::addColumn<int>("reached");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("canMove");
        QTest::addColumn<bool>("canResize");
        QTest::addColumn<int>("doubleClick");
        QTest::addColumn<QRect>("afterDoubleClick");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<int>("restoreItem");
        QTest::addColumn<bool>("showsMaximized");

        // Marks rows whose menu has no Restore item, so restoreItemStep is not checked for them.
        // The test function compares against the literal -1, so the two must stay equal.
        const int notOffered = -1;
        const QString minimize = QStringLiteral("最小化(&n)");
        const QString maximize = QStringLiteral("最大化(&x)");
        const QString restore = QStringLiteral("还原(&R)");
        const QString rollUp = QStringLiteral("向上卷拢(&l)");
        const QString separator = QStringLiteral("-");
        const QString close = QStringLiteral("关闭(&C)\tAlt+F4");
        // Normal with its height cut to RolledUpHeight; x, y and width are kept.
        const QRect rolled(206, 137, 870, 30);

        QTest::newRow("normal") << int(NormalState) << Normal << true << true
                                << int(FrameStep::Maximize) << WorkArea
                                << QStringList{minimize, maximize, rollUp, separator, close}
                                << notOffered << false;
        // Rolled up from normal, Restore takes Roll up's place in the menu. Both that item and the
        // double-click un-roll back to Normal. Moving is still allowed but resizing is not.
        QTest::newRow("normal, rolled up")
            << int(RolledUp) << rolled << true << false << int(FrameStep::Unroll) << Normal
            << QStringList{minimize, maximize, restore, separator, close} << int(FrameStep::Unroll)
            << false;
        QTest::newRow("maximized")
            << int(Maximized) << WorkArea << false << false << int(FrameStep::Restore) << Normal
            << QStringList{minimize, restore, rollUp, separator, close} << int(FrameStep::Restore)
            << true;
        // When rolled up while maximized, the menu offers neither Maximize nor Roll up. Un-rolling
        // returns the full WorkArea rather than Normal, because the state is still maximized
        // underneath.
        QTest::newRow("maximized, rolled up while maximized")
            << int(MaximizedThenRolledUp) << QRect(0, 0, 1280, 30) << false << false
            << int(FrameStep::Unroll) << WorkArea
            << QStringList{minimize, restore, separator, close} << int(FrameStep::Unroll) << false;
        // When rolled up before maximizing, the double-click restores to the rolled bar rather
        // than to Normal, because the roll-up survives maximization.
        QTest::newRow("rolled up, then maximized")
            << int(RolledUpThenMaximized) << WorkArea << false << false << int(FrameStep::Restore)
            << rolled << QStringList{minimize, restore, separator, close} << int(FrameStep::Restore)
            << true;
    }
    // Checks every flag of the reached state before acting, then performs the double-click step
    // and compares the bounds it produces.
    void stateTable()
    {
        QFETCH(int, reached);
        QFETCH(QRect, bounds);
        QFETCH(bool, canMove);
        QFETCH(bool, canResize);
        QFETCH(int, doubleClick);
        QFETCH(QRect, afterDoubleClick);
        QFETCH(QStringList, menu);
        QFETCH(int, restoreItem);
        QFETCH(bool, showsMaximized);

        Window window = reach(reached);
        QCOMPARE(window.state.showsMaximized(), showsMaximized);
        QCOMPARE(window.bounds, bounds);
        QCOMPARE(window.state.canMove(), canMove);
        QCOMPARE(window.state.canResize(), canResize);
        QCOMPARE(shown(systemMenuItems(window.state)), menu);
        QCOMPARE(int(window.state.captionDoubleClickStep()), doubleClick);
        // The Restore item's step is compared only for states whose menu offers it.
        if (restoreItem != -1)
            QCOMPARE(int(window.state.restoreItemStep()), restoreItem);
        // perform receives both the current bounds and WorkArea, so this one call serves the
        // maximize, restore and un-roll steps alike.
        window.apply(
            window.state.perform(window.state.captionDoubleClickStep(), window.bounds, WorkArea));
        QCOMPARE(window.bounds, afterDoubleClick);
    }

    // The fresh menu holds five entries with the separator fourth. The third entry's command
    // switches from RollUp to Restore once the window is rolled up, so the command follows the
    // state as well as the text.
    void menuCommandsInOrder()
    {
        const QList<SystemMenuItem> items = systemMenuItems(FrameState());
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.at(0).command, SystemCommand::Minimize);
        QCOMPARE(items.at(1).command, SystemCommand::Maximize);
        QCOMPARE(items.at(2).command, SystemCommand::RollUp);
        QVERIFY(items.at(3).separator);
        QCOMPARE(items.at(4).command, SystemCommand::Close);
        QCOMPARE(items.at(4).shortcutText, QStringLiteral("Alt+F4"));
        Window rolled = reach(RolledUp);
        QCOMPARE(systemMenuItems(rolled.state).at(2).command, SystemCommand::Restore);
    }

    // The stored height is Normal's 479, and un-rolling takes position and width from the bounds
    // passed in.
    void rollUpKeepsPositionAndWidth()
    {
        Window window;
        window.rollUp();
        QCOMPARE(window.bounds, QRect(206, 137, 870, RolledUpHeight));
        QCOMPARE(window.state.unrolledHeight(), std::optional<int>(479));
        QVERIFY(!window.state.isRolledUpWhileMaximized());
        // A rolled-up window may be moved; un-rolling keeps where it went.
        window.bounds.moveTopLeft(QPoint(10, 20));
        // The window moved to (10, 20) while rolled up comes back as (10, 20, 870, 479), and the
        // stored height is cleared afterwards.
        window.apply(window.state.unroll(window.bounds));
        QCOMPARE(window.bounds, QRect(10, 20, 870, 479));
        QVERIFY(!window.state.isRolledUp());
        QVERIFY(!window.state.unrolledHeight());
    }

    // The stored height is WorkArea's 1000, not Normal's 479, because the roll-up was taken from
    // the maximized bounds.
    void rollUpWhileMaximizedMarksIt()
    {
        Window window = reach(MaximizedThenRolledUp);
        QVERIFY(window.state.isMaximized());
        QVERIFY(window.state.isRolledUpWhileMaximized());
        QCOMPARE(window.state.unrolledHeight(), std::optional<int>(1000));
        // Un-rolling keeps the window maximized, and the bounds remembered for restore outlive the
        // roll-up.
        window.apply(window.state.unroll(window.bounds));
        QCOMPARE(window.bounds, WorkArea);
        QVERIFY(window.state.isMaximized());
        QVERIFY(!window.state.isRolledUp());
        QVERIFY(!window.state.isRolledUpWhileMaximized());
        // Still maximized: restoring goes back to the bounds from before maximizing.
        window.apply(window.state.restore());
        QCOMPARE(window.bounds, Normal);
        QVERIFY(!window.state.isMaximized());
        // Once restored, the remembered bounds are dropped.
        QVERIFY(!window.state.restoreBounds());
    }

    // The maximize/restore button restores whatever the roll-up state: a roll-up made while
    // maximized ends with it, one made before maximizing stays.
    void restoreFromMaximized_data()
    {
        QTest::addColumn<int>("reached");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("rolledUp");
        QTest::newRow("maximized") << int(Maximized) << Normal << false;
        QTest::newRow("rolled up while maximized") << int(MaximizedThenRolledUp) << Normal << false;
        // Restore lands on the rolled bar, and the un-roll checked below brings back Normal from
        // the stored height of 479.
        QTest::newRow("rolled up, then maximized")
            << int(RolledUpThenMaximized) << QRect(206, 137, 870, RolledUpHeight) << true;
    }
    void restoreFromMaximized()
    {
        QFETCH(int, reached);
        QFETCH(QRect, bounds);
        QFETCH(bool, rolledUp);
        Window window = reach(reached);
        window.apply(window.state.restore());
        QCOMPARE(window.bounds, bounds);
        QVERIFY(!window.state.isMaximized());
        QCOMPARE(window.state.isRolledUp(), rolledUp);
        QVERIFY(!window.state.isRolledUpWhileMaximized());
        // A stored height remains exactly when the window is still rolled up.
        QCOMPARE(window.state.unrolledHeight().has_value(), rolledUp);
        if (rolledUp) {
            window.apply(window.state.unroll(window.bounds));
            QCOMPARE(window.bounds, Normal);
        }
    }

    // The window system maximizes or restores the window behind the frame's back; the state
    // follows, so the caption double-click and the menu act on the state the window is in.
    void followsTheWindowSystem_data()
    {
        QTest::addColumn<int>("reached");
        QTest::addColumn<bool>("reportMaximized");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("rolledUp");
        QTest::addColumn<int>("doubleClick");
        QTest::addColumn<QRect>("afterDoubleClick");
        const QRect rolled(206, 137, 870, RolledUpHeight);
        // Maximized by the window system: the double-click restores to where it was.
        QTest::newRow("normal, maximized by the system")
            << int(NormalState) << true << true << false << int(FrameStep::Restore) << Normal;
        // Rolled up and then maximized by the system, the roll-up is kept, so the double-click
        // restores to the rolled bar.
        QTest::newRow("rolled up, maximized by the system")
            << int(RolledUp) << true << true << true << int(FrameStep::Restore) << rolled;
        // Restored by the window system: the double-click maximizes again.
        QTest::newRow("maximized, restored by the system")
            << int(Maximized) << false << false << false << int(FrameStep::Maximize) << WorkArea;
        // A bar rolled up while maximized does not fill the work area and is shown normal;
        // maximized by the window system, it is un-rolled.
        QTest::newRow("rolled up while maximized, maximized by the system")
            << int(MaximizedThenRolledUp) << true << true << false << int(FrameStep::Restore)
            << Normal;
        // Restored by the system after rolling up and then maximizing, the window is still rolled
        // up, so the double-click un-rolls to Normal.
        QTest::newRow("rolled up, then maximized, restored by the system")
            << int(RolledUpThenMaximized) << false << false << true << int(FrameStep::Unroll)
            << Normal;
        // The frame's own requests come back as reports that match: nothing changes.
        QTest::newRow("normal, reported normal")
            << int(NormalState) << false << false << false << int(FrameStep::Maximize) << WorkArea;
        QTest::newRow("maximized, reported maximized")
            << int(Maximized) << true << true << false << int(FrameStep::Restore) << Normal;
        // A bar rolled up while maximized already shows as normal, so a normal report is no
        // change. The window stays maximized and rolled up, and the double-click un-rolls to
        // WorkArea.
        QTest::newRow("rolled up while maximized, reported normal")
            << int(MaximizedThenRolledUp) << false << true << true << int(FrameStep::Unroll)
            << WorkArea;
    }
    void followsTheWindowSystem()
    {
        QFETCH(int, reached);
        QFETCH(bool, reportMaximized);
        QFETCH(bool, maximized);
        QFETCH(bool, rolledUp);
        QFETCH(int, doubleClick);
        QFETCH(QRect, afterDoubleClick);
        Window window = reach(reached);
        // A report counts as a change when it differs from showsMaximized, not from isMaximized. A
        // bar rolled up while maximized shows as normal, so a maximized report for it is a change.
        const bool changes = reportMaximized != window.state.showsMaximized();
        // Here isMaximized means the window is a bar rolled up while maximized. The arbitrary
        // rectangle passed must not replace the remembered bounds, since the double-click later
        // still restores to Normal.
        if (changes && reportMaximized && window.state.isMaximized()) {
            // The rolled-up bar is made to fill the work area.
            window.state.followWindowSystem(true, QRect(1, 2, 3, 4));
            window.bounds = WorkArea;
        } else if (changes && reportMaximized) {
            // The window system remembers the bounds it maximized from, as the frame does.
            window.state.followWindowSystem(true, window.bounds);
            window.bounds = WorkArea;
        } else if (changes) {
            // It puts the window back where it was before maximizing.
            const QRect before = *window.state.restoreBounds();
            window.state.followWindowSystem(false, WorkArea);
            window.bounds = before;
        } else {
            // No change: the arbitrary rectangle must leave the state exactly as reach() made it.
            window.state.followWindowSystem(reportMaximized, QRect(1, 2, 3, 4));
        }
        QCOMPARE(window.state.isMaximized(), maximized);
        QCOMPARE(window.state.isRolledUp(), rolledUp);
        // Remembered bounds exist exactly while the window is maximized, and a stored height
        // exactly while it is rolled up.
        QCOMPARE(window.state.restoreBounds().has_value(), maximized);
        QCOMPARE(window.state.unrolledHeight().has_value(), rolledUp);
        QCOMPARE(int(window.state.captionDoubleClickStep()), doubleClick);
        window.apply(
            window.state.perform(window.state.captionDoubleClickStep(), window.bounds, WorkArea));
        QCOMPARE(window.bounds, afterDoubleClick);
    }

    // Requests that must change nothing: neither the answer nor the state.
    void ignoredRequests_data()
    {
        QTest::addColumn<int>("reached");
        QTest::addColumn<QString>("request");
        QTest::newRow("roll up when rolled up") << int(RolledUp) << "rollUp";
        QTest::newRow("un-roll when not rolled up") << int(NormalState) << "unroll";
        QTest::newRow("un-roll when maximized, not rolled up") << int(Maximized) << "unroll";
        QTest::newRow("roll up when rolled up while maximized")
            << int(MaximizedThenRolledUp) << "rollUp";
        QTest::newRow("roll up when rolled up, then maximized")
            << int(RolledUpThenMaximized) << "rollUp";
        // Once maximized over a roll-up, un-roll is ignored; Restore undoes the maximize and
        // leaves the roll-up in place.
        QTest::newRow("un-roll when rolled up, then maximized")
            << int(RolledUpThenMaximized) << "unroll";
        QTest::newRow("maximize when maximized") << int(Maximized) << "maximize";
        // Maximize is refused for a bar rolled up while maximized, because the state is still
        // maximized even though it shows as normal.
        QTest::newRow("maximize when rolled up while maximized")
            << int(MaximizedThenRolledUp) << "maximize";
        QTest::newRow("restore when normal") << int(NormalState) << "restore";
        // Restore acts only when maximized; a roll-up from the normal state is undone by unroll,
        // which is the step the menu's Restore item uses there.
        QTest::newRow("restore when rolled up in the normal state") << int(RolledUp) << "restore";
    }
    void ignoredRequests()
    {
        QFETCH(int, reached);
        QFETCH(QString, request);
        Window window = reach(reached);
        // A copy taken before the request and compared afterwards accessor by accessor.
        const FrameState before = window.state;
        std::optional<QRect> answer;
        if (request == QLatin1String("rollUp"))
            answer = window.state.rollUp(window.bounds, RolledUpHeight);
        else if (request == QLatin1String("unroll"))
            answer = window.state.unroll(window.bounds);
        else if (request == QLatin1String("maximize"))
            answer = window.state.maximize(window.bounds, WorkArea);
        else
            answer = window.state.restore();
        // No rectangle comes back, so Window::apply would leave the bounds alone.
        QVERIFY(!answer);
        QCOMPARE(window.state.isMaximized(), before.isMaximized());
        QCOMPARE(window.state.isRolledUp(), before.isRolledUp());
        QCOMPARE(window.state.isRolledUpWhileMaximized(), before.isRolledUpWhileMaximized());
        QCOMPARE(window.state.restoreBounds(), before.restoreBounds());
        QCOMPARE(window.state.unrolledHeight(), before.unrolledHeight());
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestFrameState)
#include "tst_framestate.moc"
