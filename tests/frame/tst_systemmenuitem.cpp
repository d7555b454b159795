#include "frame/framestate.h"
#include "frame/systemmenuitem.h"

#include <QTest>

namespace {

const QRect Normal(206, 137, 870, 479);
const QRect WorkArea(0, 0, 1280, 1000);
const int RolledUpHeight = 30;

// The frame's reachable states, each reached from a fresh state as a user would reach it.
enum Reached {
    NormalState,
    RolledUp,
    Maximized,
    MaximizedThenRolledUp,
    RolledUpThenMaximized,
};

FrameState reach(int which)
{
    FrameState state;
    QRect bounds = Normal;
    const auto apply = [&bounds](const std::optional<QRect> &next) {
        if (next)
            bounds = *next;
    };
    switch (which) {
    case RolledUp:
        apply(state.rollUp(bounds, RolledUpHeight));
        break;
    case Maximized:
        apply(state.maximize(bounds, WorkArea));
        break;
    case MaximizedThenRolledUp:
        apply(state.maximize(bounds, WorkArea));
        apply(state.rollUp(bounds, RolledUpHeight));
        break;
    case RolledUpThenMaximized:
        apply(state.rollUp(bounds, RolledUpHeight));
        apply(state.maximize(bounds, WorkArea));
        break;
    default:
        break;
    }
    return state;
}

} // namespace

class TestSystemMenuItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A menu text as a screen reader says it: the mnemonic left out, whether it is given in
    // brackets after the text, as Chinese menus give it, or marks a letter of the text.
    void withoutMnemonic_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("bracketed, lower case") << "最小化(&n)"
                                               << "最小化";
        QTest::newRow("bracketed, upper case") << "关闭(&C)"
                                               << "关闭";
        QTest::newRow("bracketed, text after it") << "向上(&l)卷拢"
                                                  << "向上卷拢";
        QTest::newRow("a marked letter") << "&Close"
                                         << "Close";
        QTest::newRow("a marked letter inside") << "Ro&ll up"
                                                << "Roll up";
        QTest::newRow("brackets without a letter keep them") << "关闭(&)"
                                                             << "关闭()";
        QTest::newRow("no mnemonic") << "系统菜单"
                                     << "系统菜单";
        QTest::newRow("empty") << ""
                               << "";
    }
    void withoutMnemonic()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QCOMPARE(::withoutMnemonic(text), read);
    }

    // What assistive technology calls each caption button in every state of the frame: the
    // system menu's text for the command the button runs there, and the system-menu button's
    // own name. The maximize button restores, and is called so, whenever the frame is
    // maximized, rolled up or not.
    void captionButtonNames_data()
    {
        QTest::addColumn<int>("reached");
        QTest::addColumn<QStringList>("names");
        const QString menu = QStringLiteral("系统菜单");
        const QString minimize = QStringLiteral("最小化");
        const QString maximize = QStringLiteral("最大化");
        const QString restore = QStringLiteral("还原");
        const QString close = QStringLiteral("关闭");
        QTest::newRow("normal") << int(NormalState) << QStringList{menu, minimize, maximize, close};
        QTest::newRow("normal, rolled up")
            << int(RolledUp) << QStringList{menu, minimize, maximize, close};
        QTest::newRow("maximized") << int(Maximized) << QStringList{menu, minimize, restore, close};
        QTest::newRow("maximized, rolled up while maximized")
            << int(MaximizedThenRolledUp) << QStringList{menu, minimize, restore, close};
        QTest::newRow("rolled up, then maximized")
            << int(RolledUpThenMaximized) << QStringList{menu, minimize, restore, close};
    }
    void captionButtonNames()
    {
        QFETCH(int, reached);
        QFETCH(QStringList, names);
        const FrameState state = reach(reached);
        const QStringList named{captionButtonName(state, FrameButton::SystemMenu),
                                captionButtonName(state, FrameButton::Minimize),
                                captionButtonName(state, FrameButton::Maximize),
                                captionButtonName(state, FrameButton::Close)};
        QCOMPARE(named, names);
    }
};

QTEST_APPLESS_MAIN(TestSystemMenuItem)
#include "tst_systemmenuitem.moc"
