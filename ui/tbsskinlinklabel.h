#pragma once

#include <QLabel>

class UrlOpener;

/**
 * An underlined link, blue while the mouse is over it; a click hands its address to the
 * desktop's URL opener.
 */
class TbsSkinLinkLabel : public QLabel
{
    Q_OBJECT

public:
    TbsSkinLinkLabel(const QString &caption, const QString &url, UrlOpener &opener,
                     QWidget *parent = nullptr);

    const QString &url() const { return m_url; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_url;
    UrlOpener &m_opener;
};
