#include "ui/skinaccessibility.h"

#include "frame/captionbuttons.h"
#include "frame/framepolicy.h"
#include "frame/systemmenuitem.h"
#include "ui/announcer.h"
#include "ui/framesystemmenu.h"
#include "ui/tbsbusinessskinform.h"
#include "ui/tbsskinlinklabel.h"
#include "ui/tbsskinmemo.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWindow>

#include <utility>

namespace {

QRect globalRect(const QWidget &widget, const QRect &local)
{
    return QRect(widget.mapToGlobal(local.topLeft()), local.size());
}

// One of the frame's painted caption buttons, a child of the frame's interface. It holds the
// frame weakly: the frame's interface deletes its buttons when it goes, and a button asked
// after its frame is gone reports itself invalid.
class CaptionButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CaptionButtonAccessible(TbsBusinessSkinForm *frame, FrameButton button)
        : m_frame(frame), m_button(button)
    {
    }

    bool isValid() const override { return !m_frame.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_frame ? m_frame->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return m_frame ? QAccessible::queryAccessibleInterface(m_frame.data()) : nullptr;
    }
    // The system menu, while it is open, is the child of the button it drops from, as a menu
    // button's menu is: a reader finds it there (a popup is no child of the application).
    QAccessibleInterface *child(int index) const override
    {
        QMenu *menu = openMenu();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    int childCount() const override { return openMenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && openMenu() && child->object() == openMenu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!m_frame)
            return QString();
        switch (type) {
        case QAccessible::Name:
            return captionButtonName(m_frame->state(), m_button);
        case QAccessible::Accelerator:
            return m_button == FrameButton::Close && altF4Closes()
                       ? QKeySequence(Qt::ALT | Qt::Key_F4).toString(QKeySequence::NativeText)
                       : QString();
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        return m_frame ? globalRect(*m_frame, m_frame->frameLayout().buttonRect(m_button))
                       : QRect();
    }
    QAccessible::Role role() const override
    {
        return m_button == FrameButton::SystemMenu ? QAccessible::ButtonMenu : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_frame || !m_frame->isVisible();
        state.hasPopup = m_button == FrameButton::SystemMenu;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override
    {
        if (m_button == FrameButton::SystemMenu)
            return {showMenuAction(), pressAction()};
        return {pressAction()};
    }
    void doAction(const QString &actionName) override
    {
        if (!m_frame || !actionNames().contains(actionName))
            return;
        // The reader waits for the answer to its press: the system menu's own event loop, or
        // a window closing under the call, would keep it waiting. It hears first, then the
        // button acts; a frame gone meanwhile takes the press with it.
        QMetaObject::invokeMethod(
            m_frame.data(),
            [frame = m_frame.data(), button = m_button] { frame->pressCaptionButton(button); },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        const QString key = text(QAccessible::Accelerator);
        return actionName == pressAction() && !key.isEmpty() ? QStringList{key} : QStringList();
    }

private:
    QMenu *openMenu() const
    {
        QMenu *menu =
            m_frame && m_button == FrameButton::SystemMenu ? m_frame->openSystemMenu() : nullptr;
        return menu && menu->isVisible() ? menu : nullptr;
    }

    QPointer<TbsBusinessSkinForm> m_frame;
    FrameButton m_button;
};

// The frame is the window's caption bar: it covers the whole window (under the controls) but
// shows itself only in its caption bar, so that is where it says it lies. It is a tool bar
// holding the caption buttons, named by the caption: a title bar reaches AT-SPI as a text
// without any text to read, which a screen reader does not present.
class FrameAccessible : public QAccessibleWidget
{
public:
    explicit FrameAccessible(TbsBusinessSkinForm *frame)
        : QAccessibleWidget(frame, QAccessible::ToolBar)
    {
    }
    ~FrameAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_buttons))
            QAccessible::deleteAccessibleInterface(id);
    }
    FrameAccessible(const FrameAccessible &) = delete;
    FrameAccessible &operator=(const FrameAccessible &) = delete;

    TbsBusinessSkinForm *frame() const { return static_cast<TbsBusinessSkinForm *>(widget()); }

    QString text(QAccessible::Text type) const override
    {
        QString own = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && own.isEmpty())
            return frame()->window()->windowTitle();
        return own;
    }
    QRect rect() const override
    {
        return globalRect(*frame(), frame()->frameLayout().captionBarRect());
    }

    int childCount() const override { return int(CaptionButtons.size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const QAccessible::Id id = m_buttons.value(index))
            return QAccessible::accessibleInterface(id);
        // Qt's accessibility cache owns the interface from here on; ours is its id, which the
        // destructor hands back.
        auto *button = new CaptionButtonAccessible( // NOLINT(cppcoreguidelines-owning-memory)
            frame(), CaptionButtons.at(std::size_t(index)).button);
        m_buttons.insert(index, QAccessible::registerAccessibleInterface(button));
        return button;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *button = child(i);
            if (button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_buttons;
};

// A command of the system menu, read out by its text alone ("关闭", not "关闭(C)<Tab>Alt+F4")
// with its shortcut as the key of its press. Pressing it chooses the command as a click does,
// once the reader has its answer.
class SystemMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit SystemMenuItemAccessible(SystemMenuAction *action) : m_action(action) {}

    bool isValid() const override { return !m_action.isNull() && menu(); }
    QObject *object() const override { return m_action.data(); }
    QWindow *window() const override { return menu() ? menu()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return menu() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        if (!m_action)
            return QString();
        switch (type) {
        case QAccessible::Name:
            return withoutMnemonic(m_action->item().text);
        case QAccessible::Accelerator:
            return m_action->item().shortcutText;
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        QMenu *owner = menu();
        return owner ? globalRect(*owner, owner->actionGeometry(m_action)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu *owner = menu();
        state.invisible = !owner || !owner->isVisible();
        state.focused = owner && owner->activeAction() == m_action;
        state.focusable = true;
        state.disabled = !m_action || !m_action->isEnabled();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (!m_action || !m_action->isEnabled() || actionName != pressAction())
            return;
        // Triggering closes the menu, whose caller then runs the command: after the answer.
        QMetaObject::invokeMethod(m_action.data(), &QAction::trigger, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        const QString key = text(QAccessible::Accelerator);
        return actionName == pressAction() && !key.isEmpty() ? QStringList{key} : QStringList();
    }

private:
    QMenu *menu() const { return m_action ? qobject_cast<QMenu *>(m_action->parent()) : nullptr; }

    QPointer<SystemMenuAction> m_action;
};

// The link label as a link: named by its text, described by its address, opened by pressing.
class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(TbsSkinLinkLabel *label) : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    TbsSkinLinkLabel *label() const { return static_cast<TbsSkinLinkLabel *>(widget()); }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (!text.isEmpty())
            return text;
        if (type == QAccessible::Name)
            return label()->text();
        if (type == QAccessible::Description)
            return label()->url();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            label()->openLink();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface *skinAccessibleFactory(const QString &className, QObject *object)
{
    // The accessibility cache owns what this returns.
    // NOLINTBEGIN(cppcoreguidelines-owning-memory)
    if (className == QLatin1String("TbsBusinessSkinForm"))
        return new FrameAccessible(static_cast<TbsBusinessSkinForm *>(object));
    if (className == QLatin1String("SystemMenuAction"))
        return new SystemMenuItemAccessible(static_cast<SystemMenuAction *>(object));
    if (className == QLatin1String("TbsSkinLinkLabel"))
        return new LinkAccessible(static_cast<TbsSkinLinkLabel *>(object));
    if (className == QLatin1String("Announcer"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    if (className == QLatin1String("TbsSkinPanel"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    if (className == QLatin1String("TForm1"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // NOLINTEND(cppcoreguidelines-owning-memory)
    return nullptr;
}

// The handler that was installed before ours; none means Qt's own delivery to the bridge.
QAccessible::UpdateHandler nextUpdateHandler = nullptr;
bool updateHandlerInstalled = false;

void sendOn(QAccessibleEvent *event)
{
    if (nextUpdateHandler) {
        nextUpdateHandler(event);
        return;
    }
    // Qt delivers an event itself while no handler is installed.
    const QAccessible::UpdateHandler ours = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(ours);
}

// Paragraph ends as the editor's text reads them to a reader ('\n'), where Qt's events on
// inserted text carry the document's paragraph separator.
QString asRead(QString text)
{
    return text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Qt's editor reports removed text as as many spaces, having no copy of it: a reader would
// say "space" for each deleted character. The editor's copy of its bytes still holds the text
// while the edit is being announced, so the event goes on with the characters themselves.
void mendEditorEvent(QAccessibleEvent *event)
{
    const auto *memo = qobject_cast<const TbsSkinMemo *>(event->object());
    if (!memo) {
        sendOn(event);
        return;
    }
    const auto removedText = [memo](int position, const QString &spaces) {
        const QString removed = memo->removedText(position, int(spaces.size()));
        return removed.size() == spaces.size() ? removed : spaces;
    };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *insertion = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent mended(event->object(), insertion->changePosition(),
                                          asRead(insertion->textInserted()));
        sendOn(&mended);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *removal = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent mended(
            event->object(), removal->changePosition(),
            removedText(removal->changePosition(), removal->textRemoved()));
        sendOn(&mended);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent mended(
            event->object(), update->changePosition(),
            removedText(update->changePosition(), update->textRemoved()),
            asRead(update->textInserted()));
        sendOn(&mended);
        return;
    }
    default:
        sendOn(event);
    }
}

// A line edit that takes the focus (a search field tabbed to) reports its caret and selection
// before Qt reports the focus itself; a reader then takes the focus as moved already and never
// says where it went. Those reports wait until the focus is reported, and follow it.
struct HeldCaret
{
    QPointer<QObject> field;
    int selectionStart = -1;
    int selectionEnd = -1;
    int caret = -1;
};
HeldCaret heldCaret;
QPointer<QObject> focusReported;

bool holdsUntilFocusReported(QAccessibleEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(event->object());
    if (!field || field != QApplication::focusWidget() || field == focusReported)
        return false;
    if (heldCaret.field != field)
        heldCaret = HeldCaret{field};
    if (event->type() == QAccessible::TextCaretMoved)
        heldCaret.caret = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
    else {
        const auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        heldCaret.selectionStart = selection->selectionStart();
        heldCaret.selectionEnd = selection->selectionEnd();
    }
    return true;
}

void reportEvent(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        if (holdsUntilFocusReported(event))
            return;
        break;
    case QAccessible::Focus: {
        focusReported = event->child() < 0 ? event->object() : nullptr;
        mendEditorEvent(event);
        const HeldCaret held = std::exchange(heldCaret, HeldCaret{});
        if (!held.field || held.field != focusReported)
            return;
        if (held.selectionStart >= 0) {
            QAccessibleTextSelectionEvent selection(held.field, held.selectionStart,
                                                    held.selectionEnd);
            sendOn(&selection);
        }
        if (held.caret >= 0) {
            QAccessibleTextCursorEvent caret(held.field, held.caret);
            sendOn(&caret);
        }
        return;
    }
    default:
        break;
    }
    mendEditorEvent(event);
}

} // namespace

void installSkinAccessibility()
{
    QAccessible::installFactory(skinAccessibleFactory);
    if (!std::exchange(updateHandlerInstalled, true))
        nextUpdateHandler = QAccessible::installUpdateHandler(reportEvent);
}

QString systemMenuName()
{
    // The menu is called as the button it drops from.
    return captionButton(FrameButton::SystemMenu).name.toString();
}

void announceCaptionButtonRenamed(TbsBusinessSkinForm &frame, FrameButton button)
{
    QAccessibleEvent event(&frame, QAccessible::NameChanged);
    event.setChild(int(captionButtonIndex(button)));
    QAccessible::updateAccessibility(&event);
}
