#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QStyle>

/**
 * For its lifetime, the application looks as under a dark desktop theme: a dark palette and a
 * desktop style other than Fusion, as a desktop's platform theme hands them to Qt. Puts the
 * desktop's own back when it goes.
 */
class DarkDesktopTheme
{
public:
    DarkDesktopTheme() : m_palette(QApplication::palette()), m_style(QApplication::style()->name())
    {
        QPalette dark(QColor(0xe0, 0xe0, 0xe0), QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
        // The style first: setting one puts back the palette the application was given.
        QApplication::setStyle(QStringLiteral("Windows"));
        QApplication::setPalette(dark);
    }
    ~DarkDesktopTheme()
    {
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
    }
    DarkDesktopTheme(const DarkDesktopTheme &) = delete;
    DarkDesktopTheme &operator=(const DarkDesktopTheme &) = delete;

private:
    QPalette m_palette;
    QString m_style;
};
