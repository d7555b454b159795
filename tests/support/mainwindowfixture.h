#pragma once

#include "app/applicationnames.h"
#include "chapters/chapterfiles.h"
#include "tests/support/chapterdirfixture.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakes.h"
#include "ui/tform1.h"

#include <QTest>

#include <memory>
#include <utility>

/**
 * The real main window in a fresh working folder, with fakes for what it reaches outside the
 * program: the failure display, the URL opener and the clipboard. A test enters the fixture
 * in init(), opens windows on it and leaves it in cleanup(); the fakes show what the windows
 * did.
 */
class MainWindowFixture
{
public:
    FakeFailureDisplay failures;
    FakeUrlOpener opener;
    FakeClipboard clipboard;

    /** A fresh, empty working folder, holding the chapter folder when asked, and fresh fakes. */
    void enter(bool withChapterFolder)
    {
        m_dir.enter(withChapterFolder);
        // The chapters' history goes into the test's own folder, however the test was started.
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        failures = FakeFailureDisplay();
        opener = FakeUrlOpener();
        clipboard = FakeClipboard();
    }
    void leave()
    {
        qputenv("XDG_DATA_HOME", m_dataHome);
        m_dir.leave();
    }

    /**
     * The window as the program opens it: the chapter folder made and chapter 1 loaded by the
     * creation handler, then shown. With waitUntilActive the window is also the active one, as
     * a user's window is, which keyboard focus tests need. syncToDisk, when given, makes the
     * saves durable in place of fsync.
     */
    std::unique_ptr<TForm1> open(bool waitUntilActive = true,
                                 BackgroundSync::SyncFunction syncToDisk = nullptr)
    {
        auto form = std::make_unique<TForm1>(
            ApplicationWindowNames, failures, opener, clipboard,
            [](TForm1 &window) {
                ensureChapterFolder();
                window.chapters().OpenFirstChapter();
            },
            std::move(syncToDisk));
        form->show();
        if (waitUntilActive) {
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form.get()))
                qFatal("the window did not become active");
        }
        return form;
    }

    /** A chapter file's bytes; "<missing>" when there is none. */
    static QByteArray chapterFile(int chapter)
    {
        return ChapterDirFixture::read(chapterFilePath(chapter));
    }

private:
    ChapterDirFixture m_dir;
    QByteArray m_dataHome;
};
