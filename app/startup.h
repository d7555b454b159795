#pragma once

#include <QList>
#include <QString>

class AutomationRegistry;
class SingleInstance;
class TForm1;

/**
 * The window's creation work, in its fixed order: open the community website, make sure the
 * chapter folder exists, open chapter 1, put the one-line notice into the About panel.
 * A failure ends it at the failing step; the window then opens in the state reached.
 * Before any of it, and again once the folder exists, the chapter folder is claimed for this
 * program: when another program of the user edits it, that program's window is brought to the
 * front and this start does nothing more (the instance says it yielded; the caller ends).
 */
class StartUp
{
public:
    StartUp(AutomationRegistry &registry, SingleInstance &instance);

    /** Runs the steps on the window; throws the Failure of the first step that fails. */
    void operator()(TForm1 &form) const;

private:
    AutomationRegistry &m_registry;
    SingleInstance &m_instance;
};

/**
 * Names the program to Qt and the desktop once the application exists: its name
 * ("qinghe-novel") and `version`, the desktop entry it is started from (`desktopFileName`,
 * by which the desktop matches the program's windows to the entry and its icon), the title
 * that names its taskbar entry (ApplicationTitle), and the window icon, made of the program's
 * own pictures of it at each of `iconSizes` pixels. Throws nothing.
 */
void nameApplication(const QString &version, const QString &desktopFileName,
                     const QList<int> &iconSizes);
