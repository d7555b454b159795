// Prints where the main window's frame puts things, as shell assignments the end-to-end tests
// read (tests/e2e/lib.sh), so that no test bakes in the skin's frame: the real window class
// with its stored skin, opened on the offscreen platform, measured through what any program
// may ask of it (its contents margins, its size limits and, through accessibility, where its
// caption buttons lie). All figures are in the window's own pixels, from its top left corner.
//
//   CLIENT_LEFT CLIENT_TOP CLIENT_RIGHT CLIENT_BOTTOM   the frame around the client area
//   WINDOW_WIDTH WINDOW_HEIGHT                          the window as it opens
//   MINIMUM_WIDTH MINIMUM_HEIGHT                        the smallest window
//   MAXIMIZE_X MAXIMIZE_Y CLOSE_X CLOSE_Y               the middle of those caption buttons

#include "app/applicationnames.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakes.h"
#include "ui/tform1.h"

#include <QAccessible>
#include <QApplication>

#include <cstdio>

namespace {

// The accessible element of that name below the given one, depth first; nullptr if none.
QAccessibleInterface *findNamed(QAccessibleInterface *element, const QString &name)
{
    if (!element)
        return nullptr;
    if (element->text(QAccessible::Name) == name && element->role() == QAccessible::Button)
        return element;
    for (int i = 0; i < element->childCount(); ++i) {
        if (QAccessibleInterface *found = findNamed(element->child(i), name))
            return found;
    }
    return nullptr;
}

// The middle of a caption button, or a failure when the window has no button of that name.
QPoint buttonMiddle(TForm1 &form, const QString &name)
{
    const QAccessibleInterface *button =
        findNamed(QAccessible::queryAccessibleInterface(&form), name);
    if (!button)
        qFatal("windowframe: the window has no caption button named %s", qPrintable(name));
    return button->rect().center() - form.geometry().topLeft();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FakeFailureDisplay failures;
    FakeUrlOpener opener;
    FakeClipboard clipboard;
    // No creation handler: the window is measured, no chapter is opened.
    TForm1 form(ApplicationWindowNames, failures, opener, clipboard, [](TForm1 &) {});
    form.show();

    const QMargins frame = form.contentsMargins();
    const QPoint maximize = buttonMiddle(form, QStringLiteral("最大化"));
    const QPoint close = buttonMiddle(form, QStringLiteral("关闭"));
    std::printf("CLIENT_LEFT=%d\nCLIENT_TOP=%d\nCLIENT_RIGHT=%d\nCLIENT_BOTTOM=%d\n", frame.left(),
                frame.top(), frame.right(), frame.bottom());
    std::printf("WINDOW_WIDTH=%d\nWINDOW_HEIGHT=%d\n", form.width(), form.height());
    std::printf("MINIMUM_WIDTH=%d\nMINIMUM_HEIGHT=%d\n", form.minimumWidth(), form.minimumHeight());
    std::printf("MAXIMIZE_X=%d\nMAXIMIZE_Y=%d\n", maximize.x(), maximize.y());
    std::printf("CLOSE_X=%d\nCLOSE_Y=%d\n", close.x(), close.y());
    return 0;
}
