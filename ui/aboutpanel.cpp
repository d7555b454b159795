#include "ui/aboutpanel.h"

#include <QWidget>

AboutPanel::AboutPanel(QWidget &window, QWidget &panel) : m_window(window), m_panel(panel) {}

void AboutPanel::show()
{
    m_panel.setVisible(true);
}

void AboutPanel::hide()
{
    // The window's focus widget is known even while the window is not active.
    if (m_panel.isAncestorOf(m_window.focusWidget())) {
        // Before hiding: hiding the focus widget would hand the focus on along the tab chain,
        // and the editor would get it for a moment.
        m_window.setFocus(Qt::OtherFocusReason);
    }
    m_panel.setVisible(false);
}
