// Prints the lightness (0 dark to 255 light) of the window and text-box colours of the palette
// the desktop gives a Qt program started in this environment, so the dark-theme test knows
// its theme reached Qt before it compares the program's window with a light run.

#include <QApplication>
#include <QPalette>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QApplication application(argc, argv);
    const QPalette colours = QApplication::palette();
    std::printf("WINDOW_LIGHTNESS=%d BASE_LIGHTNESS=%d\n", colours.window().color().lightness(),
                colours.base().color().lightness());
    return 0;
}
