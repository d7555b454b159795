#pragma once

class AutomationRegistry;
class TForm1;

/**
 * The window's creation work, in its fixed order: open the community website, make sure the
 * chapter folder exists, open chapter 1, put the one-line notice into the About panel.
 * A failure ends it at the failing step; the window then opens in the state reached.
 */
class StartUp
{
public:
    explicit StartUp(AutomationRegistry &registry);

    /** Runs the steps on the window; throws the Failure of the first step that fails. */
    void operator()(TForm1 &form) const;

private:
    AutomationRegistry &m_registry;
};
