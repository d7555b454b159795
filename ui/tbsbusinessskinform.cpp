#include "ui/tbsbusinessskinform.h"

#include "skin/skinnames.h"
// TbsSkinData's header needs the stored skin's class complete.
#include "skin/tbscompressedstoredskin.h"
#include "skin/tbsskindata.h"
#include "ui/captionelision.h"
#include "ui/createchild.h"
#include "ui/framepolicy.h"
#include "ui/skinaccessibility.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace {

// Gives the system menu's items the frame's item height; separators keep the style's own.
class SystemMenuStyle : public QProxyStyle
{
public:
    explicit SystemMenuStyle(int itemHeight) : m_itemHeight(itemHeight) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem) {
            const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            if (item && item->menuItemType != QStyleOptionMenuItem::Separator)
                result.setHeight(m_itemHeight);
        }
        return result;
    }

private:
    int m_itemHeight;
};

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
      m_look(skinData ? FrameLook::fromSkin(skinData->skin()) : FrameLook::plain()),
      m_menuExec([](QMenu &menu, const QPoint &globalPos) { return menu.exec(globalPos); }),
      m_menuStyle(new SystemMenuStyle(m_look.menuItemHeight))
{
    m_menuStyle->setParent(this);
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
    applyMargins(QMargins());
    setGeometry(m_form->rect());
    // Under the window's controls: the frame shows only where they leave the margins free.
    lower();

    if (altF4Closes()) {
        auto *closeKey = createChild<QShortcut>(QKeySequence(Qt::ALT | Qt::Key_F4), m_form);
        closeKey->setContext(Qt::WindowShortcut);
        connect(closeKey, &QShortcut::activated, this, &TbsBusinessSkinForm::closeWindow);
    }
}

TbsBusinessSkinForm::~TbsBusinessSkinForm() = default;

FrameLayout TbsBusinessSkinForm::frameLayout() const
{
    return FrameLayout(m_look.metrics, m_form->size());
}

void TbsBusinessSkinForm::takeSkin()
{
    const QMargins previous = frameLayout().margins();
    m_look = m_skinData ? FrameLook::fromSkin(m_skinData->skin()) : FrameLook::plain();
    delete m_menuStyle;
    m_menuStyle = new SystemMenuStyle(m_look.menuItemHeight);
    m_menuStyle->setParent(this);
    m_captionBars[0] = m_captionBars[1] = QPixmap();
    applyMargins(previous);
    update();
}

// Keeps the client area's size while the frame around it changes.
void TbsBusinessSkinForm::applyMargins(const QMargins &previous)
{
    const QMargins margins = frameLayout().margins();
    m_form->setContentsMargins(margins);
    const QSize grow(margins.left() + margins.right() - previous.left() - previous.right(),
                     margins.top() + margins.bottom() - previous.top() - previous.bottom());
    m_form->resize(m_form->size() + grow);
}

void TbsBusinessSkinForm::setMenuExec(MenuExec exec)
{
    m_menuExec = std::move(exec);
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
    if (bounds)
        m_form->setGeometry(*bounds);
    update();
}

void TbsBusinessSkinForm::perform(FrameStep step)
{
    apply(m_state.perform(step, m_form->geometry(), workArea()));
}

void TbsBusinessSkinForm::minimizeWindow()
{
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
    apply(m_state.rollUp(m_form->geometry(), FrameLayout::rolledUpHeight(m_look.metrics)));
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
    QMenu menu(this);
    menu.setStyle(m_menuStyle);
    menu.setFont(m_look.menuFont);
    QPalette palette = menu.palette();
    const auto paint = [&palette](std::initializer_list<QPalette::ColorRole> roles,
                                  const QColor &color, QPalette::ColorGroup group = QPalette::All) {
        if (color.isValid())
            for (const QPalette::ColorRole role : roles)
                palette.setColor(group, role, color);
    };
    paint({QPalette::Window, QPalette::Base, QPalette::Button}, m_look.menuBackground);
    paint({QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, m_look.menuText);
    paint({QPalette::Highlight}, m_look.menuHighlight);
    paint({QPalette::HighlightedText}, m_look.menuHighlightText);
    paint({QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, m_look.menuDisabledText,
          QPalette::Disabled);
    menu.setPalette(palette);
    QList<std::pair<QAction *, SystemCommand>> commands;
    for (const SystemMenuItem &item : systemMenuItems(m_state)) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QString text = item.text;
        if (!item.shortcutText.isEmpty())
            text += QLatin1Char('\t') + item.shortcutText;
        commands.append({menu.addAction(text), item.command});
    }

    menu.installEventFilter(this);
    m_openMenu = &menu;
    QAction *chosen = m_menuExec(menu, globalPos);
    m_openMenu = nullptr;
    menu.removeEventFilter(this);

    for (const auto &[action, command] : commands) {
        if (action == chosen) {
            runCommand(command);
            return;
        }
    }
}

void TbsBusinessSkinForm::pressCaptionButton(FrameButton button)
{
    if (button != FrameButton::SystemMenu) {
        releaseButton(button);
        return;
    }
    const QRect rect = frameLayout().buttonRect(FrameButton::SystemMenu);
    popupSystemMenu(mapToGlobal(QPoint(rect.x(), rect.y() + rect.height())));
}

bool TbsBusinessSkinForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_form->rect());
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
    } else if (watched == m_openMenu && (event->type() == QEvent::MouseButtonPress ||
                                         event->type() == QEvent::MouseButtonDblClick)) {
        // While the menu dropped from the system-menu button is open it takes every click;
        // a second click on that button soon after the first is the double-click that closes
        // the window, as it would be without the menu in the way.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect button = frameLayout().buttonRect(FrameButton::SystemMenu);
        const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
        if (mouse->button() == Qt::LeftButton && m_systemMenuOpened.isValid() &&
            m_systemMenuOpened.elapsed() < QApplication::doubleClickInterval() &&
            button.contains(local))
            m_systemButtonClickedAgain = true;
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
        if (point.y() < m_look.metrics.captionHeight && zone != FrameZone::Client &&
            !isResizeZone(zone))
            popupSystemMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto button = buttonAt(zone)) {
        pressButton(*button);
        return;
    }
    if (zone == FrameZone::Caption || isResizeZone(zone))
        m_drag.begin(zone, event->globalPosition().toPoint(), m_form->geometry());
}

void TbsBusinessSkinForm::pressButton(FrameButton button)
{
    m_pressedButton = button;
    update();
    // The other buttons act on release, and only if the pointer is still over them.
    if (button != FrameButton::SystemMenu)
        return;
    m_systemButtonClickedAgain = false;
    m_systemMenuOpened.start();
    const QRect rect = frameLayout().buttonRect(FrameButton::SystemMenu);
    popupSystemMenu(mapToGlobal(QPoint(rect.x(), rect.y() + rect.height())));
    m_pressedButton.reset();
    update();
    if (m_systemButtonClickedAgain) {
        m_systemButtonClickedAgain = false;
        closeWindow();
    }
}

void TbsBusinessSkinForm::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_drag.isActive() && (event->buttons() & Qt::LeftButton)) {
        const QRect bounds = m_drag.boundsFor(event->globalPosition().toPoint(), m_state,
                                              workArea(), FrameLayout::minimumSize(m_look.metrics));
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
    switch (button) {
    case FrameButton::Minimize:
        minimizeWindow();
        break;
    case FrameButton::Maximize:
        if (m_state.isMaximized())
            restoreWindow();
        else
            maximizeWindow();
        break;
    case FrameButton::Close:
        closeWindow();
        break;
    case FrameButton::SystemMenu:
        break;
    }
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

void TbsBusinessSkinForm::paintEvent(QPaintEvent *)
{
    const FrameLayout layout = frameLayout();
    const bool active = m_form->isActiveWindow();
    const QRect whole = rect();
    QPainter painter(this);

    // The border: the band round the caption bar and the client area, and its outer line.
    painter.setClipRegion(QRegion(whole).subtracted(QRegion(layout.clientRect())));
    painter.fillRect(whole, active ? m_look.borderColor : m_look.inactiveBorderColor);
    painter.setPen(active ? m_look.outlineColor : m_look.inactiveOutlineColor);
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
    painter.setClipping(false);

    const QRect bar = layout.captionBarRect();
    if (!bar.isEmpty())
        painter.drawPixmap(bar, captionBar(bar, active, devicePixelRatioOf(painter)));

    const QRect textRect = layout.captionTextRect();
    painter.setFont(active ? m_look.captionFont : m_look.inactiveCaptionFont);
    painter.setPen(active ? m_look.captionTextColor : m_look.inactiveCaptionTextColor);
    painter.setClipRect(textRect);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     elideCaption(m_form->windowTitle(), textRect.width(), painter.fontMetrics()));
    painter.setClipping(false);

    for (const FrameButton button : {FrameButton::SystemMenu, FrameButton::Minimize,
                                     FrameButton::Maximize, FrameButton::Close})
        paintButton(painter, layout, button, active);

    // The maximize button is named for what it shows, however the state changed: tell a
    // screen reader when it turns into the restore button or back.
    if (m_paintedRestore != m_state.isMaximized()) {
        m_paintedRestore = m_state.isMaximized();
        announceCaptionButtonRenamed(*this, FrameButton::Maximize);
    }
}

// The bar's background changes only with its width, the look and the screen's resolution, not
// with every repaint. It is drawn in the device's own pixels: on a HiDPI screen from the skin's
// picture at 2x, or the plain gradient in as many steps as the screen has pixels.
QPixmap TbsBusinessSkinForm::captionBar(const QRect &bar, bool active, qreal devicePixelRatio)
{
    QPixmap &cached = m_captionBars[active ? 1 : 0];
    const QSize device(qMax(1, qRound(bar.width() * devicePixelRatio)),
                       qMax(1, qRound(bar.height() * devicePixelRatio)));
    if (cached.size() == device && qFuzzyCompare(cached.devicePixelRatio(), devicePixelRatio))
        return cached;
    const SkinPiece &piece = active ? m_look.captionPiece : m_look.inactiveCaptionPiece;
    if (!piece.isNull()) {
        cached = QPixmap::fromImage(piece.render(bar.size(), devicePixelRatio));
        return cached;
    }
    cached = QPixmap(device);
    cached.fill(Qt::transparent);
    {
        QPainter painter(&cached);
        const QRect area = cached.rect();
        QLinearGradient shade(area.topLeft(), area.bottomLeft());
        shade.setColorAt(0, active ? m_look.captionTopColor : m_look.inactiveCaptionTopColor);
        shade.setColorAt(1, active ? m_look.captionBottomColor : m_look.inactiveCaptionBottomColor);
        painter.fillRect(area, shade);
        // The rule is one logical pixel high.
        const QColor line = active ? m_look.captionLineColor : m_look.inactiveCaptionLineColor;
        const int lineHeight = qMax(1, qRound(devicePixelRatio));
        if (line.isValid())
            painter.fillRect(QRect(0, area.height() - lineHeight, area.width(), lineHeight), line);
    }
    // Set only now: the painter above works in the pixmap's own pixels.
    cached.setDevicePixelRatio(devicePixelRatio);
    return cached;
}

void TbsBusinessSkinForm::paintButton(QPainter &painter, const FrameLayout &layout,
                                      FrameButton button, bool active) const
{
    const QRect rect = layout.buttonRect(button);
    using SkinNames::ButtonState;
    ButtonState state = ButtonState::Normal;
    if (m_pressedButton == button && m_hoverButton == button)
        state = ButtonState::Pressed;
    else if (m_hoverButton == button && !m_pressedButton)
        state = ButtonState::Hover;

    SkinNames::CaptionButton kind = SkinNames::CaptionButton::SystemMenu;
    switch (button) {
    case FrameButton::SystemMenu:
        kind = SkinNames::CaptionButton::SystemMenu;
        break;
    case FrameButton::Minimize:
        kind = SkinNames::CaptionButton::Minimize;
        break;
    case FrameButton::Maximize:
        kind = m_state.isMaximized() ? SkinNames::CaptionButton::Restore
                                     : SkinNames::CaptionButton::Maximize;
        break;
    case FrameButton::Close:
        kind = SkinNames::CaptionButton::Close;
        break;
    }
    const SkinPiece piece =
        m_look.buttonPieces.value(SkinNames::captionButtonPiece(kind, state, active));
    if (!piece.isNull()) {
        piece.draw(painter, rect);
        return;
    }

    QColor face = m_look.buttonColor;
    if (state == ButtonState::Pressed)
        face = m_look.buttonDownColor;
    else if (state == ButtonState::Hover)
        face = m_look.buttonHoverColor;
    painter.fillRect(rect, face);
    painter.setPen(m_look.buttonEdgeColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    const QColor glyph = active ? m_look.buttonGlyphColor : m_look.inactiveButtonGlyphColor;
    const QRect g = rect.adjusted(5, 4, -6, -5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, button == FrameButton::Close);
    switch (button) {
    case FrameButton::SystemMenu:
        // A small window: outline with its own caption bar.
        painter.setPen(glyph);
        painter.drawRect(g);
        painter.fillRect(QRect(g.x(), g.y(), g.width(), 3), glyph);
        break;
    case FrameButton::Minimize:
        painter.fillRect(QRect(g.x() + 1, g.y() + g.height() - 2, g.width() - 2, 2), glyph);
        break;
    case FrameButton::Maximize:
        painter.setPen(glyph);
        if (m_state.isMaximized()) {
            const QRect back = g.adjusted(3, 0, 0, -3);
            const QRect front = g.adjusted(0, 3, -3, 0);
            painter.drawRect(back);
            painter.fillRect(QRect(back.x(), back.y(), back.width() + 1, 2), glyph);
            painter.fillRect(front.adjusted(0, 0, 1, 1), face);
            painter.drawRect(front);
            painter.fillRect(QRect(front.x(), front.y(), front.width() + 1, 2), glyph);
        } else {
            painter.drawRect(g);
            painter.fillRect(QRect(g.x(), g.y(), g.width() + 1, 2), glyph);
        }
        break;
    case FrameButton::Close:
        painter.setPen(QPen(glyph, 2));
        painter.drawLine(g.topLeft() + QPoint(1, 1), g.bottomRight());
        painter.drawLine(g.topRight() + QPoint(0, 1), g.bottomLeft() + QPoint(1, 0));
        break;
    }
    painter.restore();
}
