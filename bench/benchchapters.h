#pragma once

#include "chapters/backgroundsync.h"
#include "chapters/chapterswitcher.h"
#include "chapters/chapterfiles.h"
#include "chapters/chapterhistory.h"
#include "chapters/historykeeper.h"
#include "chapters/versionchooser.h"

#include <QDir>

/**
 * The chapter logic as the window runs it, for a benchmark in which only the benchmark itself
 * writes the chapters: nobody is ever asked which version to keep.
 */
class BenchChapters
{
public:
    explicit BenchChapters(ChapterEditor &memo)
        : m_history(QDir::currentPath() + QStringLiteral("/history"), chapterFolderPath()),
          m_keeper(m_history), m_chapters(memo, m_sync, m_neverAsked, m_keeper)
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
