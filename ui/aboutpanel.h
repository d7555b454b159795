#pragma once

class QWidget;

/**
 * Shows and hides the About panel lying over the editor. It is part of the window, not a
 * dialog: everything else keeps working while it is shown.
 */
class AboutPanel
{
public:
    /** @p panel is a child of @p window. */
    AboutPanel(QWidget &window, QWidget &panel);

    /** Shows the panel; the focus stays where it is. Throws nothing. */
    void show();

    /**
     * Hides the panel. When the focus was inside it, the focus goes to the window itself, not
     * back to the editor, so typing reaches nothing until a control is chosen. Throws nothing.
     */
    void hide();

private:
    QWidget &m_window;
    QWidget &m_panel;
};
