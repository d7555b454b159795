#pragma once

#include "chapters/backgroundsync.h"
#include "chapters/chapterswitcher.h"
#include "chapters/keptversions.h"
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
        : m_kept(QDir::currentPath() + QStringLiteral("/kept")),
          m_chapters(memo, m_sync, m_neverAsked, m_kept)
    {
    }

    ChapterSwitcher &chapters() { return m_chapters; }
    BackgroundSync &sync() { return m_sync; }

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
    KeptVersions m_kept;
    ChapterSwitcher m_chapters;
};
