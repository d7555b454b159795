#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

class UrlOpener;

/**
 * An underlined link drawn without the skin: its text is in the window-text colour, and in
 * DefaultActiveFontColor while the pointer is over it. A left click hands its address to the
 * desktop's URL opener.
 */
class TbsSkinLinkLabel : public QLabel
{
    Q_OBJECT

public:
    TbsSkinLinkLabel(const QString &caption, const QString &url, UrlOpener &opener,
                     QWidget *parent = nullptr);

    const QString &url() const { return m_url; }

    const QFont &DefaultFont() const { return m_defaultFont; }
    const QColor &DefaultActiveFontColor() const { return m_activeColor; }
    void setDefaultActiveFontColor(const QColor &color);

    /**
     * Hands the address to the desktop's URL opener, as a click does. Reports nothing: when no
     * opener can start, the desktop has nothing to open it.
     */
    void openLink();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showColour(bool active);

    QString m_url;
    UrlOpener &m_opener;
    QFont m_defaultFont;
    QColor m_activeColor = Qt::blue;
    bool m_active = false;
};
