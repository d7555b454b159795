#pragma once

#include "chapters/backgroundsync.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterhistory.h"
#include "chapters/chapterswitcher.h"
#include "chapters/historykeeper.h"
#include "chapters/versionchooser.h"

#include <QDir>

#include <utility>

/**
 * The chapter logic as the window runs it, for a benchmark in which only the benchmark itself
 * writes the chapters: nobody is ever asked which version to keep. The history lies in the
 * working folder ("history"); clock: the history's time, none takes the system's.
 */
class BenchChapters
{
public:
    explicit BenchChapters(ChapterEditor &memo, HistoryKeeper::Clock clock = nullptr)
        : m_history(QDir::currentPath() + QStringLiteral("/history"), chapterFolderPath()),
          m_keeper(m_history, std::move(clock)), m_chapters(memo, m_sync, m_neverAsked, m_keeper)
    {
    }

    ChapterSwitcher &chapters() { return m_chapters; }
    BackgroundSync &sync() { return m_sync; }
    ChapterHistory &history() { return m_history; }

private:
    class NeverAsked : public VersionChooser
    {
    public:
        Choice chooseVersion(const Question &) override
        {
            qFatal("a chapter changed under the benchmark");
        }
    };

    BackgroundSync m_sync;
    NeverAsked m_neverAsked;
    ChapterHistory m_history;
    HistoryKeeper m_keeper;
    ChapterSwitcher m_chapters;
};
