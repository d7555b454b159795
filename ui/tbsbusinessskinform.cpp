#include "ui/tbsbusinessskinform.h"

#include "frame/captionbuttons.h"
#include "frame/framepolicy.h"
#include "platform/x11windowmanager.h"
// TbsSkinData's header needs the stored skin's class complete.
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "ui/createchild.h"
#include "ui/skinaccessibility.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

namespace {

Qt::CursorShape cursorFor(FrameZone zone)
{
    switch (zone) {
    case FrameZone::Left:
    case FrameZone::Right:
        return Qt::SizeHorCursor;
    case FrameZone::Top:
    case FrameZone::Bottom:
        return Qt::SizeVerCursor;
    case FrameZone::TopLeft:
    case FrameZone::BottomRight:
        return Qt::SizeFDiagCursor;
    case FrameZone::TopRight:
    case FrameZone::BottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

TbsBusinessSkinForm::TbsBusinessSkinForm(QWidget *form, TbsSkinData *skinData)
    : QWidget(form), m_form(form), m_skinData(skinData),
      m_painter(skinData ? FrameLook::fromSkin(skinData->skin()) : FrameLook::plain()),
      m_systemMenu(*this, skinData), m_managerMaximizes(x11WindowManagerMaximizes)
{
    // The caption buttons are painted, not widgets: the frame's accessible interface makes
    // them known to screen readers.
    installSkinAccessibility();
    if (m_skinData)
        connect(m_skinData, &TbsSkinData::skinChanged, this, &TbsBusinessSkinForm::takeSkin);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The system draws no frame of its own; everything around the client area is ours.
    m_form->setWindowFlag(Qt::FramelessWindowHint, true);
    m_form->installEventFilter(this);
    m_normalBounds = m_form->geometry();
    applyMargins(QMargins());
    setGeometry(m_form->rect());
    // Under the window's controls: the frame shows only where they leave the margins free.
    lower();

    if (altF4Closes()) {
        auto *closeKey = createChild<QShortcut>(QKeySequence(Qt::ALT | Qt::Key_F4), m_form);
        closeKey->setContext(Qt::WindowShortcut);
        connect(closeKey, &QShortcut::activated, this, &TbsBusinessSkinForm::closeWindow);
    }

    if (windowSystemPlacesWindows(QGuiApplication::platformName())) {
        placeThroughWindowSystem([form = m_form](Qt::Edges edges) {
            QWindow *window = form->windowHandle();
            if (!window)
                return false;
            return edges ? window->startSystemResize(edges) : window->startSystemMove();
        });
    }
}

TbsBusinessSkinForm::~TbsBusinessSkinForm() = default;

FrameLayout TbsBusinessSkinForm::frameLayout() const
{
    return FrameLayout(look().metrics, m_form->size());
}

void TbsBusinessSkinForm::takeSkin()
{
    const QMargins previous = frameLayout().margins();
    m_painter.setLook(m_skinData ? FrameLook::fromSkin(m_skinData->skin()) : FrameLook::plain());
    applyMargins(previous);
    update();
}

// Keeps the client area's size while the frame around it changes.
void TbsBusinessSkinForm::applyMargins(const QMargins &previous)
{
    const QMargins margins = frameLayout().margins();
    m_form->setContentsMargins(margins);
    // The window manager enforces the smallest size too (it goes out as a size hint), also
    // for its own resizes and the compositor's.
    m_form->setMinimumSize(FrameLayout::minimumSize(look().metrics));
    const QSize grow(margins.left() + margins.right() - previous.left() - previous.right(),
                     margins.top() + margins.bottom() - previous.top() - previous.bottom());
    m_form->resize(m_form->size() + grow);
}

void TbsBusinessSkinForm::setMenuExec(MenuExec exec)
{
    m_systemMenu.setExec(std::move(exec));
}

void TbsBusinessSkinForm::setManagerMaximizes(ManagerMaximizes query)
{
    m_managerMaximizes = std::move(query);
}

void TbsBusinessSkinForm::placeThroughWindowSystem(SystemDrag drag)
{
    m_placedBySystem = true;
    m_systemDrag = std::move(drag);
}

QRect TbsBusinessSkinForm::workArea() const
{
    return m_form->screen()->availableGeometry();
}

FrameZone TbsBusinessSkinForm::zoneAt(const QPoint &point) const
{
    return frameLayout().hitTest(point, m_state.canResize());
}

void TbsBusinessSkinForm::apply(const std::optional<QRect> &bounds)
{
    if (bounds && m_placedBySystem) {
        // A compositor sizes the window on a change of its state (Qt gives back the size from
        // before maximizing); a size of the frame's own before the compositor has answered
        // would break the protocol. Only a roll-up or un-roll sets the size here.
        if (!announceState())
            m_form->setGeometry(*bounds);
    } else if (bounds) {
        // The state goes first, so a window manager keeps the bounds from before maximizing
        // for its own restore. It sizes a maximized window itself, and would take a size from
        // the frame as the bounds to restore to. With none (a bare X server) the state alone
        // leaves the size as it was: the frame sets the bounds itself. Qt takes that change
        // of size as leaving the maximized state, so the state is set again; the window
        // system has it already and is not asked twice.
        announceState();
        if (!(m_state.showsMaximized() && m_managerMaximizes())) {
            m_form->setGeometry(*bounds);
            announceState();
        }
    }
    update();
}

// Sets the window's maximized state from the frame's, so the window manager, taskbars and
// pagers know it. The frame's state changes first: the window system's report of the change
// then matches it and is taken as nothing new.
bool TbsBusinessSkinForm::announceState()
{
    const Qt::WindowStates states = m_form->windowState();
    const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (bool(states & large) == m_state.showsMaximized())
        return false;
    const Qt::WindowStates kept = states & ~(large | Qt::WindowActive);
    m_form->setWindowState(m_state.showsMaximized() ? kept | Qt::WindowMaximized : kept);
    return true;
}

// The window manager (its shortcut, a tiling layout, another program through it) or the
// compositor changed the window's state: the frame's state follows, so its menu and the
// caption double-click act on the state the window is in.
void TbsBusinessSkinForm::followWindowState()
{
    const Qt::WindowStates states = m_form->windowState();
    // A minimized window keeps the frame's state for when it comes back.
    if (states & Qt::WindowMinimized)
        return;
    const bool maximized = states & (Qt::WindowMaximized | Qt::WindowFullScreen);
    m_state.followWindowSystem(maximized, m_normalBounds.isValid() ? m_normalBounds
                                                                   : m_form->normalGeometry());
    update();
}

bool TbsBusinessSkinForm::handToWindowSystem(FrameZone zone)
{
    if (!m_placedBySystem)
        return false;
    if (zone == FrameZone::Caption)
        return m_state.canMove() && m_systemDrag({});
    // The hit-test gives resize zones only while the window may be resized.
    return isResizeZone(zone) && m_systemDrag(resizeEdges(zone));
}

bool TbsBusinessSkinForm::canRollUp() const
{
    return !(m_placedBySystem && m_state.isMaximized());
}

void TbsBusinessSkinForm::perform(FrameStep step)
{
    apply(m_state.perform(step, m_form->geometry(), workArea()));
}

void TbsBusinessSkinForm::minimizeWindow()
{
    // Without a window manager nobody hides the window: asking would only leave Qt believing
    // it minimized while it stays on the screen, nameless to screen readers.
    if (x11WithoutWindowManager())
        return;
    // The window is the program's only one, so this minimizes the whole application; the
    // frame's own state stays as it is until the window comes back.
    m_form->showMinimized();
}

void TbsBusinessSkinForm::maximizeWindow()
{
    perform(FrameStep::Maximize);
}

void TbsBusinessSkinForm::restoreWindow()
{
    perform(FrameStep::Restore);
}

void TbsBusinessSkinForm::rollUpWindow()
{
    // A compositor holds a maximized window at the size it gave it.
    if (!canRollUp())
        return;
    apply(m_state.rollUp(m_form->geometry(), FrameLayout::rolledUpHeight(look().metrics)));
}

void TbsBusinessSkinForm::unrollWindow()
{
    perform(FrameStep::Unroll);
}

void TbsBusinessSkinForm::closeWindow()
{
    m_form->close();
}

void TbsBusinessSkinForm::runCommand(SystemCommand command)
{
    switch (command) {
    case SystemCommand::Minimize:
        minimizeWindow();
        break;
    case SystemCommand::Maximize:
        maximizeWindow();
        break;
    case SystemCommand::Restore:
        perform(m_state.restoreItemStep());
        break;
    case SystemCommand::RollUp:
        rollUpWindow();
        break;
    case SystemCommand::Close:
        closeWindow();
        break;
    }
}

void TbsBusinessSkinForm::popupSystemMenu(const QPoint &globalPos)
{
    showSystemMenu(globalPos, QRect());
}

FrameSystemMenu::Outcome TbsBusinessSkinForm::showSystemMenu(const QPoint &globalPos,
                                                             const QRect &button)
{
    QList<SystemMenuItem> items = systemMenuItems(m_state);
    // A compositor holds a maximized window at the size it gave it: no roll-up to offer.
    if (!canRollUp())
        items.removeIf([](const SystemMenuItem &item) {
            return !item.separator && item.command == SystemCommand::RollUp;
        });
    const FrameSystemMenu::Outcome outcome = m_systemMenu.show(items, globalPos, button);
    if (outcome.command)
        runCommand(*outcome.command);
    return outcome;
}

QRect TbsBusinessSkinForm::systemMenuButtonOnScreen() const
{
    const QRect rect = frameLayout().buttonRect(FrameButton::SystemMenu);
    return QRect(mapToGlobal(rect.topLeft()), rect.size());
}

// The system menu drops from its button's bottom-left corner.
QPoint TbsBusinessSkinForm::belowSystemMenuButton() const
{
    return systemMenuButtonOnScreen().bottomLeft() + QPoint(0, 1);
}

void TbsBusinessSkinForm::pressCaptionButton(FrameButton button)
{
    if (button != FrameButton::SystemMenu) {
        releaseButton(button);
        return;
    }
    popupSystemMenu(belowSystemMenuButton());
}

bool TbsBusinessSkinForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_form->rect());
            [[fallthrough]];
        case QEvent::Move:
            if (!(m_form->windowState() &
                  (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) &&
                !m_state.isMaximized())
                m_normalBounds = m_form->geometry();
            break;
        case QEvent::WindowStateChange:
            followWindowState();
            break;
        case QEvent::Show:
            if (fadeInApplies())
                fadeIn();
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::WindowTitleChange:
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TbsBusinessSkinForm::fadeIn()
{
    // From transparent to opaque in steps of 5 out of 255, with no pause between them.
    for (int alpha = 5; alpha <= 255; alpha += 5)
        m_form->setWindowOpacity(alpha / 255.0);
}

void TbsBusinessSkinForm::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const FrameZone zone = zoneAt(point);
    if (event->button() == Qt::RightButton) {
        if (opensSystemMenu(zone))
            popupSystemMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto button = buttonAt(zone)) {
        pressButton(*button);
        return;
    }
    // The compositor moves and resizes the window itself where it must; the frame's own drag
    // stays for a window system that refuses (a bare X server).
    if ((zone == FrameZone::Caption || isResizeZone(zone)) && !handToWindowSystem(zone))
        m_drag.begin(zone, event->globalPosition().toPoint(), m_form->geometry());
}

void TbsBusinessSkinForm::pressButton(FrameButton button)
{
    m_pressedButton = button;
    update();
    // The other buttons act on release, and only if the pointer is still over them.
    if (button != FrameButton::SystemMenu)
        return;
    const bool clickedAgain =
        showSystemMenu(belowSystemMenuButton(), systemMenuButtonOnScreen()).buttonClickedAgain;
    m_pressedButton.reset();
    update();
    // A second click on the button while its menu was open is the double-click that closes.
    if (clickedAgain)
        closeWindow();
}

void TbsBusinessSkinForm::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_drag.isActive() && (event->buttons() & Qt::LeftButton)) {
        const QRect bounds = m_drag.boundsFor(event->globalPosition().toPoint(), m_state,
                                              workArea(), FrameLayout::minimumSize(look().metrics));
        if (bounds.size() == m_form->size())
            m_form->move(bounds.topLeft());
        else
            m_form->setGeometry(bounds);
        return;
    }
    const FrameZone zone = zoneAt(point);
    setHover(buttonAt(zone));
    updateCursor(zone);
}

void TbsBusinessSkinForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_drag.end();
    if (!m_pressedButton)
        return;
    const FrameButton pressed = *m_pressedButton;
    m_pressedButton.reset();
    update();
    if (buttonAt(zoneAt(event->position().toPoint())) == pressed)
        releaseButton(pressed);
}

void TbsBusinessSkinForm::releaseButton(FrameButton button)
{
    // The system-menu button runs no command: its menu opened on the press.
    const std::optional<SystemCommand> command =
        captionButton(button).face(m_state.isMaximized()).command;
    if (!command)
        return;
    // The restore button restores from maximized even while rolled up, where the menu's
    // Restore item un-rolls.
    if (*command == SystemCommand::Restore)
        restoreWindow();
    else
        runCommand(*command);
}

void TbsBusinessSkinForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    const FrameZone zone = zoneAt(event->position().toPoint());
    if (zone == FrameZone::SystemMenuButton) {
        closeWindow();
        return;
    }
    if (zone == FrameZone::Caption) {
        m_drag.end();
        perform(m_state.captionDoubleClickStep());
        return;
    }
    // A quick second click on another button or an edge is just another press.
    mousePressEvent(event);
}

void TbsBusinessSkinForm::leaveEvent(QEvent *event)
{
    setHover(std::nullopt);
    QWidget::leaveEvent(event);
}

void TbsBusinessSkinForm::setHover(std::optional<FrameButton> button)
{
    if (m_hoverButton == button)
        return;
    m_hoverButton = button;
    update();
}

void TbsBusinessSkinForm::updateCursor(FrameZone zone)
{
    const Qt::CursorShape shape = cursorFor(zone);
    if (shape == Qt::ArrowCursor)
        unsetCursor();
    else
        setCursor(shape);
}

FrameScene TbsBusinessSkinForm::scene() const
{
    FrameScene scene;
    scene.active = m_form->isActiveWindow();
    scene.caption = m_form->windowTitle();
    scene.maximized = m_state.isMaximized();
    scene.pressedButton = m_pressedButton;
    scene.hoverButton = m_hoverButton;
    return scene;
}

void TbsBusinessSkinForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paint(painter, frameLayout(), rect(), scene());

    // The maximize button is named for what it shows, however the state changed: tell a
    // screen reader when it turns into the restore button or back.
    if (m_paintedRestore != m_state.isMaximized()) {
        m_paintedRestore = m_state.isMaximized();
        announceCaptionButtonRenamed(*this, FrameButton::Maximize);
    }
}
