/*
 * An underlined link whose text colour follows the pointer: entering and leaving the label swap
 * its palette through showColour, and a left release inside it hands the stored address to the
 * opener.
 */
#include "ui/tbsskinlinklabel.h"

#include "failure/failure.h"
#include "platform/urlopener.h"
#include "skin/plainpalette.h"
#include "skin/skinfont.h"
#include "ui/skinaccessibility.h"

#include <QApplication>
#include <QMouseEvent>

TbsSkinLinkLabel::TbsSkinLinkLabel(const QString &caption, const QString &url, UrlOpener &opener,
                                   QWidget *parent)
    : QLabel(caption, parent), m_url(url), m_opener(opener),
      m_defaultFont(fontWithWindowsHeight(QStringLiteral("Arial"), 14))
{
    // Read out as a link (see skinaccessibility.h).
    installSkinAccessibility();
    setCursor(Qt::PointingHandCursor);
    m_defaultFont.setUnderline(true);
    setFont(m_defaultFont);
    setAutoFillBackground(false);
    showColour(false);
}

void TbsSkinLinkLabel::setDefaultActiveFontColor(const QColor &color)
{
    m_activeColor = color;
    // Reapplies the present state, so a new colour shows at once while the pointer is over the
    // link.
    showColour(m_active);
}

void TbsSkinLinkLabel::showColour(bool active)
{
    m_active = active;
    // Built afresh from the plain palette each time, so the inactive case drops any earlier active
    // colour.
    QPalette colours = plainPalette();
    if (active)
        colours.setColor(QPalette::WindowText, m_activeColor);
    setPalette(colours);
}

void TbsSkinLinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    showColour(true);
}

void TbsSkinLinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    showColour(false);
}

void TbsSkinLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that ends off the label opens nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    openLink();
}

void TbsSkinLinkLabel::openLink()
{
    // Only Failure is caught; the click then does nothing.
    try {
        m_opener.open(m_url);
    } catch (const Failure &) {
    }
}
