#include "ui/tbsskinlinklabel.h"

#include "platform/failure.h"
#include "platform/urlopener.h"

#include <QMouseEvent>

TbsSkinLinkLabel::TbsSkinLinkLabel(const QString &caption, const QString &url, UrlOpener &opener,
                                   QWidget *parent)
    : QLabel(caption, parent), m_url(url), m_opener(opener)
{
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    // Only the link colour is the label's own; its normal colour stays the window's text colour.
    QPalette hover;
    hover.setColor(QPalette::Link, Qt::blue);
    setPalette(hover);
}

void TbsSkinLinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    setForegroundRole(QPalette::Link);
    update();
}

void TbsSkinLinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setForegroundRole(QPalette::WindowText);
    update();
}

void TbsSkinLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The link reports nothing: when no opener can start, the desktop has nothing to open it.
    try {
        m_opener.open(m_url);
    } catch (const Failure &) {
    }
}
