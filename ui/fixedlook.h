#pragma once

#include <QStyle>

#include <memory>

class QWidget;

/**
 * The program's fixed colours, font and style for a window of its own (a dialog, a tool
 * window) instead of the desktop theme's. A member of the window, declared last: going, it
 * frees the window's controls, which draw through its style until they are gone, and then the
 * style.
 */
class FixedLook
{
public:
    explicit FixedLook(QWidget &window) : m_window(window) {}
    ~FixedLook();
    FixedLook(const FixedLook &) = delete;
    FixedLook &operator=(const FixedLook &) = delete;

    /** Gives the window and every control it holds now the fixed look. Throws nothing. */
    void apply();

private:
    QWidget &m_window;
    std::unique_ptr<QStyle> m_style;
};
