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
