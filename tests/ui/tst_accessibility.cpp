/*
 * Opens the main window through MainWindowFixture for each test and reads it as a screen reader
 * would, through the QAccessibleInterface tree rooted at the form. collect flattens that tree into
 * name, role and visibility, find returns the first element with a given name and role, and press
 * fires an element's press action. init replaces the frame's menu runner with one that only counts
 * calls, so presses of the system-menu button can be counted without a menu appearing; one test
 * swaps in a runner that really executes the menu and inspects it while it is open. The tests
 * cover names and roles, caption-button geometry and presses, the system menu's items,
 * announcements and the link.
 */
#include "tests/support/fakeclipboard.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/noticetexts.h"
#include "ui/tbsbusinessskinform.h"
#include "ui/tbsskinbutton.h"
#include "ui/tbsskinmemo.h"
#include "ui/tform1.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

// The window as a screen reader meets it through Qt's accessibility: every control, the
// painted caption buttons included, has a name and a role, and the caption buttons press.

namespace {

// What a screen reader is told about one element.
struct Seen
{
    QString name;
    QAccessible::Role role;
    // True unless the element's state marks it invisible, so hidden elements are still collected
    // and can be filtered out later.
    bool visible;
};

// Appends node, then every descendant depth first in child order; children that are null or no
// longer valid are skipped together with their subtrees.
void collect(QAccessibleInterface *node, QList<Seen> &seen)
{
    seen.append({node->text(QAccessible::Name), node->role(), !node->state().invisible});
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (child && child->isValid())
            collect(child, seen);
    }
}

// The first element in the tree below node with that name and role, or nullptr.
QAccessibleInterface *find(QAccessibleInterface *node, const QString &name, QAccessible::Role role)
{
    // Checks node before its children and searches them depth first in order, so the first element
    // in that order with both the name and the role wins.
    if (node->text(QAccessible::Name) == name && node->role() == role)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i)) {
            if (QAccessibleInterface *found = find(child, name, role))
                return found;
        }
    }
    return nullptr;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    MainWindowFixture m_fixture;
    // The form each test works on, opened in init and destroyed in cleanup before the fixture is
    // left.
    std::unique_ptr<TForm1> m_form;
    // How many times the frame was asked to run its system menu; reset in init.
    int m_menusShown = 0;

    // The root that every lookup starts from, queried afresh on each call.
    QAccessibleInterface *window() const
    {
        return QAccessible::queryAccessibleInterface(m_form.get());
    }

    // Fails with the control's name if the control, its action interface or a press action is
    // missing; otherwise fires the press.
    void press(const QString &name, QAccessible::Role role)
    {
        QAccessibleInterface *control = find(window(), name, role);
        QVERIFY2(control, qPrintable(name));
        QAccessibleActionInterface *actions = control->actionInterface();
        QVERIFY2(actions, qPrintable(name));
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.enter(true);
        m_form = m_fixture.open();
        m_menusShown = 0;
        // The stub counts each run and returns no action, so no menu appears and no command is
        // chosen.
        m_form->bsBusinessSkinForm1->setMenuExec([this](QMenu &, const QPoint &) -> QAction * {
            ++m_menusShown;
            return nullptr;
        });
    }
    void cleanup()
    {
        m_form.reset();
        m_fixture.leave();
    }

    void everyControlHasItsNameAndRole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        // The window's title, which also names the caption bar and the About title label.
        const QString title = QStringLiteral("青禾社区小说写作工具V1.0 Alpha by青禾");
        QTest::newRow("window") << title << QAccessible::Window;
        QTest::newRow("caption bar") << title << QAccessible::ToolBar;
        QTest::newRow("system-menu button") << "系统菜单" << QAccessible::ButtonMenu;
        QTest::newRow("minimize button") << "最小化" << QAccessible::Button;
        QTest::newRow("maximize button") << "最大化" << QAccessible::Button;
        QTest::newRow("close button") << "关闭" << QAccessible::Button;
        QTest::newRow("command panel") << "命令面板" << QAccessible::Grouping;
        QTest::newRow("chapter 1") << "第一章" << QAccessible::Button;
        QTest::newRow("chapter 2") << "第二章" << QAccessible::Button;
        QTest::newRow("chapter 3") << "第三章" << QAccessible::Button;
        QTest::newRow("chapter 4") << "第四章" << QAccessible::Button;
        QTest::newRow("select all") << "全选" << QAccessible::Button;
        QTest::newRow("copy") << "复制" << QAccessible::Button;
        QTest::newRow("paste") << "粘贴" << QAccessible::Button;
        QTest::newRow("about") << "关于" << QAccessible::Button;
        // The editor and its scroll bar share a name and differ only by role, as do the About
        // button and the About panel.
        QTest::newRow("editor") << "正文" << QAccessible::EditableText;
        QTest::newRow("scroll bar") << "正文" << QAccessible::ScrollBar;
        QTest::newRow("about panel") << "关于" << QAccessible::Grouping;
        QTest::newRow("about title") << title << QAccessible::StaticText;
        QTest::newRow("community link") << "qinghe.example" << QAccessible::Link;
        QTest::newRow("notice") << "说明" << QAccessible::EditableText;
        QTest::newRow("ok") << "确定" << QAccessible::Button;
    }
    void everyControlHasItsNameAndRole()
    {
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        QList<Seen> seen;
        collect(window(), seen);
        const bool found = std::any_of(seen.cbegin(), seen.cend(), [&](const Seen &element) {
            return element.name == name && element.role == role;
        });
        // On failure, the message gives the role as its number.
        QVERIFY2(found, qPrintable(QStringLiteral("no %1 named \"%2\"").arg(int(role)).arg(name)));
    }

    // Nothing a user can reach is left unnamed: the controls and their groupings. (The
    // editor's viewport and its hidden own scroll bars are parts of the editor, not controls.)
    void noVisibleControlIsUnnamed()
    {
        m_form->bsSkinButton6->click(); // the About panel, so its controls are shown too
        QList<Seen> seen;
        collect(window(), seen);
        const QList<QAccessible::Role> controls = {
            QAccessible::Window,     QAccessible::ToolBar,  QAccessible::Button,
            QAccessible::ButtonMenu, QAccessible::Grouping, QAccessible::EditableText,
            QAccessible::ScrollBar,  QAccessible::Link,     QAccessible::StaticText};
        int checked = 0;
        for (const Seen &element : seen) {
            // Hidden elements and roles outside the list are skipped, which leaves out the
            // editor's viewport and its own hidden scroll bars.
            if (!element.visible || !controls.contains(element.role))
                continue;
            ++checked;
            QVERIFY2(
                !element.name.isEmpty(),
                qPrintable(QStringLiteral("an unnamed element of role %1").arg(int(element.role))));
        }
        // The window, caption bar, four caption buttons, two panels, nine buttons, two editors,
        // the scroll bar, the title label and the link.
        QCOMPARE(checked, 22);
    }

    // Where the caption buttons are drawn is where they say they are, so a screen reader's
    // pointer review finds them.
    void captionButtonsLieWhereTheyAreDrawn_data()
    {
        QTest::addColumn<FrameButton>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("system menu") << FrameButton::SystemMenu << "系统菜单";
        QTest::newRow("minimize") << FrameButton::Minimize << "最小化";
        QTest::newRow("maximize") << FrameButton::Maximize << "最大化";
        QTest::newRow("close") << FrameButton::Close << "关闭";
    }
    void captionButtonsLieWhereTheyAreDrawn()
    {
        QFETCH(FrameButton, button);
        QFETCH(QString, name);
        const TbsBusinessSkinForm &frame = *m_form->bsBusinessSkinForm1;
        // buttonRect is in the frame's own coordinates and is mapped to the screen, because
        // accessible rectangles and childAt use global coordinates.
        const QRect local = frame.frameLayout().buttonRect(button);
        const QRect drawn(frame.mapToGlobal(local.topLeft()), local.size());
        // The hit test takes two steps: the window's child at the point must be the caption bar,
        // and the bar's child there must be the button.
        QAccessibleInterface *captionBar =
            window()->childAt(drawn.center().x(), drawn.center().y());
        QVERIFY(captionBar);
        QCOMPARE(captionBar->role(), QAccessible::ToolBar);
        QAccessibleInterface *found = captionBar->childAt(drawn.center().x(), drawn.center().y());
        QVERIFY(found);
        QCOMPARE(found->text(QAccessible::Name), name);
        // The reported rectangle equals the drawn one, and parent, indexOfChild and child agree
        // with one another.
        QCOMPARE(found->rect(), drawn);
        QCOMPARE(found->parent(), captionBar);
        QCOMPARE(captionBar->child(captionBar->indexOfChild(found)), found);
    }

    // Pressing a caption button through its press action does what a click does, once the
    // reader has its answer (the system menu runs an event loop of its own until it closes);
    // the maximize button is renamed while it restores.
    void captionButtonsPress()
    {
        TbsBusinessSkinForm &frame = *m_form->bsBusinessSkinForm1;
        const QRect normal = m_form->geometry();

        // Right after the press the counter is still 0 and only waiting makes it 1, because the
        // menu runs from the event loop after press returns.
        press(QStringLiteral("系统菜单"), QAccessible::ButtonMenu);
        QCOMPARE(m_menusShown, 0);
        QTRY_COMPARE(m_menusShown, 1);
        QAccessibleInterface *menuButton =
            find(window(), QStringLiteral("系统菜单"), QAccessible::ButtonMenu);
        // The button also offers showMenuAction, which likewise runs the menu only later.
        menuButton->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QCOMPARE(m_menusShown, 1);
        QTRY_COMPARE(m_menusShown, 2);

        press(QStringLiteral("最大化"), QAccessible::Button);
        // The window is not maximized right after the press; the change follows once events run.
        QVERIFY(!frame.state().isMaximized());
        QTRY_VERIFY(frame.state().isMaximized());
        // When maximized, the window fills its screen's available geometry.
        QCOMPARE(m_form->geometry(), m_form->screen()->availableGeometry());
        // While the window is maximized the button is named 还原, and no button named 最大化 remains.
        QVERIFY(!find(window(), QStringLiteral("最大化"), QAccessible::Button));
        press(QStringLiteral("还原"), QAccessible::Button);
        QTRY_VERIFY(!frame.state().isMaximized());
        QCOMPARE(m_form->geometry(), normal);

        press(QStringLiteral("最小化"), QAccessible::Button);
        QTRY_VERIFY(m_form->isMinimized());
        // Restores the window before the close checks.
        m_form->showNormal();

        QAccessibleInterface *close = find(window(), QStringLiteral("关闭"), QAccessible::Button);
        // The close button reports Alt+F4, in the platform's native text, as the key of its press.
        QCOMPARE(
            close->actionInterface()->keyBindingsForAction(
                QAccessibleActionInterface::pressAction()),
            QStringList{QKeySequence(Qt::ALT | Qt::Key_F4).toString(QKeySequence::NativeText)});
        press(QStringLiteral("关闭"), QAccessible::Button);
        // The window is still visible right after the press and hides once events run.
        QVERIFY(m_form->isVisible());
        QTRY_VERIFY(!m_form->isVisible());
    }

    // The system menu's commands are read by their text alone, their shortcut given as the
    // key of their press, while the menu shows both as before; pressing one runs it.
    void systemMenuItemsReadAndPress()
    {
        TbsBusinessSkinForm &frame = *m_form->bsBusinessSkinForm1;
        QStringList names;
        QStringList shown;
        QList<QStringList> keys;
        QList<QAccessible::Role> roles;
        // The runner queues a zero-delay call on the menu and then executes it, so the call runs
        // inside menu.exec's own event loop while the menu is open.
        frame.setMenuExec([&](QMenu &menu, const QPoint &globalPos) {
            QTimer::singleShot(0, &menu, [&] {
                QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(&menu);
                // A reader finds the open menu below the button it dropped from.
                QAccessibleInterface *button =
                    find(window(), QStringLiteral("系统菜单"), QAccessible::ButtonMenu);
                // The open popup is the system-menu button's only child.
                QCOMPARE(button->childCount(), 1);
                QCOMPARE(button->child(0), popup);
                QCOMPARE(button->indexOfChild(popup), 0);
                QCOMPARE(popup->text(QAccessible::Name), QStringLiteral("系统菜单"));
                QAccessibleInterface *maximize = nullptr;
                // The popup's children follow the action order, separators included, so child i
                // corresponds to menu.actions().at(i), which the rectangle check relies on.
                for (int i = 0; i < popup->childCount(); ++i) {
                    QAccessibleInterface *item = popup->child(i);
                    QCOMPARE(item->parent(), popup);
                    QCOMPARE(popup->indexOfChild(item), i);
                    roles << item->role();
                    // Separators are recorded in roles but give no name or key.
                    if (item->role() != QAccessible::MenuItem)
                        continue;
                    names << item->text(QAccessible::Name);
                    keys << item->actionInterface()->keyBindingsForAction(
                        QAccessibleActionInterface::pressAction());
                    // Each item's rectangle must equal its action's geometry mapped to the screen.
                    const QRect drawn = menu.actionGeometry(menu.actions().at(i));
                    QCOMPARE(item->rect(), QRect(menu.mapToGlobal(drawn.topLeft()), drawn.size()));
                    if (item->text(QAccessible::Name) == QStringLiteral("最大化"))
                        maximize = item;
                }
                for (const QAction *action : menu.actions())
                    shown << action->text();
                if (!maximize)
                    QFAIL("the menu has no item named 最大化");
                maximize->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                // Answered before the command runs, and before the menu closes.
                QVERIFY(menu.isVisible());
                QVERIFY(!frame.state().isMaximized());
            });
            return menu.exec(globalPos);
        });

        press(QStringLiteral("系统菜单"), QAccessible::ButtonMenu);
        // The maximize command runs only after the menu closes, and then the button has no popup
        // child left.
        QTRY_VERIFY(frame.state().isMaximized());
        QCOMPARE(find(window(), QStringLiteral("系统菜单"), QAccessible::ButtonMenu)->childCount(),
                 0);
        QCOMPARE(m_form->geometry(), m_form->screen()->availableGeometry());
        // Five entries: four commands, and one separator before 关闭.
        QCOMPARE(roles, (QList<QAccessible::Role>{QAccessible::MenuItem, QAccessible::MenuItem,
                                                  QAccessible::MenuItem, QAccessible::Separator,
                                                  QAccessible::MenuItem}));
        // The names drop the mnemonic markers and the shortcut that the menu texts below carry.
        QCOMPARE(names, (QStringList{QStringLiteral("最小化"), QStringLiteral("最大化"),
                                     QStringLiteral("向上卷拢"), QStringLiteral("关闭")}));
        // Only 关闭 has a key, Alt+F4, the shortcut its menu text shows after the tab.
        QCOMPARE(keys, (QList<QStringList>{{}, {}, {}, {QStringLiteral("Alt+F4")}}));
        // The menu texts keep their mnemonic markers, the separator's empty text and the
        // tab-separated shortcut.
        QCOMPARE(shown, (QStringList{QStringLiteral("最小化(&n)"), QStringLiteral("最大化(&x)"),
                                     QStringLiteral("向上卷拢(&l)"), QString(),
                                     QStringLiteral("关闭(&C)\tAlt+F4")}));
    }

    // What changes beside the focus is announced: a notification appears, named by what
    // happened and described by what there is to hear, while the focus stays on the command.
    // The editor names the chapter it holds.
    void announcedBesideTheFocus_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("chapter");
        // The chapter rows expect no details; the heading and the editor's description both name
        // the chapter opened.
        QTest::newRow("chapter 4") << "第四章"
                                   << "已打开第四章"
                                   << ""
                                   << "第四章";
        QTest::newRow("chapter 2, taking no focus") << "第二章"
                                                    << "已打开第二章"
                                                    << ""
                                                    << "第二章";
        QTest::newRow("chapter 1 again") << "第一章"
                                         << "已打开第一章"
                                         << ""
                                         << "第一章";
        // The details are the title, the host and the notice's stored lines, joined by fullwidth
        // commas and newlines; the chapter stays the first, since nothing switches it.
        QTest::newRow("About") << "关于"
                               << "已显示关于面板"
                               << QStringLiteral("青禾社区小说写作工具V1.0 Alpha by青禾，"
                                                 "qinghe.example，") +
                                      NoticeStoredLines.join(QLatin1Char('\n'))
                               << "第一章";
        // The pasted text appears in the details with its CR LF as a single newline.
        QTest::newRow("Paste") << "粘贴"
                               << "已粘贴"
                               << "好\nxy"
                               << "第一章";
    }
    void announcedBesideTheFocus()
    {
        QFETCH(QString, command);
        QFETCH(QString, heading);
        QFETCH(QString, details);
        QFETCH(QString, chapter);
        // Fills the fake clipboard with text for the Paste row; the other rows leave it unused.
        m_fixture.clipboard.content = FakeClipboard::Content::Text;
        m_fixture.clipboard.stored = QByteArray("\xba\xc3\r\nxy");
        QAbstractButton *button = nullptr;
        // Takes the last button under the form whose text equals command.
        for (QAbstractButton *candidate : m_form->findChildren<QAbstractButton *>()) {
            if (candidate->text() == command)
                button = candidate;
        }
        QVERIFY(button);
        // Remembered before the click, for rows whose button takes no focus.
        QWidget *focused = QApplication::focusWidget();

        QTest::mouseClick(button, Qt::LeftButton);

        // The announcement is an element of role Notification named by heading, found anywhere in
        // the tree.
        QAccessibleInterface *notice = find(window(), heading, QAccessible::Notification);
        QVERIFY(notice);
        QVERIFY(!notice->state().invisible);
        QCOMPARE(notice->text(QAccessible::Description), details);
        // The editor's description is the chapter's name followed by a fixed phrase about
        // immediate saving.
        QCOMPARE(find(window(), QStringLiteral("正文"), QAccessible::EditableText)
                     ->text(QAccessible::Description),
                 chapter + QStringLiteral("的正文，每次修改都立即自动保存"));
        // Paste alone hands the focus to the editor; the chapter buttons that take the focus
        // on a click keep it, the others leave it where it was.
        if (command == QStringLiteral("粘贴"))
            QCOMPARE(QApplication::focusWidget(), m_form->Memo1);
        else if (button->focusPolicy() & Qt::ClickFocus)
            QCOMPARE(QApplication::focusWidget(), button);
        else
            QCOMPARE(QApplication::focusWidget(), focused);
    }

    void linkOpensWhenPressed()
    {
        // Shows the About panel so that the link is in the tree.
        m_form->bsSkinButton6->click();
        QAccessibleInterface *link =
            find(window(), QStringLiteral("qinghe.example"), QAccessible::Link);
        QVERIFY(link);
        // The description holds the full address, while the name is only the host.
        QCOMPARE(link->text(QAccessible::Description), QStringLiteral("http://qinghe.example/"));
        QVERIFY(link->state().linked);
        press(QStringLiteral("qinghe.example"), QAccessible::Link);
        // The press action opens the same full address through the fixture's opener that a mouse
        // click would.
        QCOMPARE(m_fixture.opener.opened, QStringList{QStringLiteral("http://qinghe.example/")});
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and their accessibility need.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
