#pragma once

#include "chapters/chapterfiles.h"
#include "ui/tform1.h"

#include <QTest>

#include <memory>

/**
 * The real main window as the program opens it: the chapter folder made and chapter 1 loaded
 * by the creation handler, then shown. With waitUntilActive the window is also the active one,
 * as a user's window is, which keyboard focus tests need.
 */
inline std::unique_ptr<TForm1> openMainWindow(FailureDisplay &failures, UrlOpener &opener,
                                              ClipboardPort &clipboard, bool waitUntilActive = true)
{
    auto form = std::make_unique<TForm1>(failures, opener, clipboard, [](TForm1 &window) {
        EnsureChapterFolder();
        window.chapters().OpenFirstChapter();
    });
    form->show();
    if (waitUntilActive) {
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qFatal("the window did not become active");
    }
    return form;
}
