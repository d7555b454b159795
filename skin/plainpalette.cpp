/*
 * Builds one fixed QPalette from hard-coded colours and never reads the desktop theme, so every
 * call returns the same colours.
 */
#include "skin/plainpalette.h"

QPalette plainPalette()
{
    const QColor window(0xf0, 0xf0, 0xf0);
    const QColor text(Qt::black);
    const QColor base(Qt::white);
    const QColor light(Qt::white);
    const QColor mid(0xa0, 0xa0, 0xa0);
    const QColor dark(0x69, 0x69, 0x69);
    const QColor grey(0x6d, 0x6d, 0x6d);
    // The nine-colour constructor fills window text, button, light, dark, mid, text, bright text,
    // base and window for every colour group, so buttons share the window grey and bright text
    // starts white.
    QPalette colours(text, window, light, dark, mid, text, base, base, window);
    colours.setColor(QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3));
    colours.setColor(QPalette::Shadow, dark);
    colours.setColor(QPalette::Highlight, QColor(0x00, 0x78, 0xd7));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::AlternateBase, window);
    colours.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    colours.setColor(QPalette::ToolTipText, text);
    colours.setColor(QPalette::PlaceholderText, grey);
    colours.setColor(QPalette::Link, Qt::blue);
    colours.setColor(QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
    colours.setColor(QPalette::BrightText, Qt::white);
    // This loop must run after the calls above, which set all colour groups at once and would
    // otherwise overwrite it; only the Disabled group turns grey.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        colours.setColor(QPalette::Disabled, role, grey);
    colours.setColor(QPalette::Disabled, QPalette::Highlight, mid);
    return colours;
}
