#include "chapters/chapterswitcher.h"

#include "chapters/backgroundsync.h"

#include "chapters/chaptereditor.h"
#include "chapters/chapterfiles.h"

ChapterSwitcher::ChapterSwitcher(ChapterEditor &memo, BackgroundSync &sync)
    : m_memo(memo), m_sync(sync)
{
}

void ChapterSwitcher::OpenFirstChapter()
{
    // Auto-save is still disarmed here, so the change event of the load writes nothing.
    if (ChapterFileExists(1))
        LoadChapterFile(1, m_memo);
    else
        SaveChapterFile(1, m_memo, m_sync);
    m_state.CurrentChapter = 1;
    m_state.AutoSaveArmed = true;
}

void ChapterSwitcher::SwitchToChapter(int chapter)
{
    // Disarm first: until the new chapter is in the editor, CurrentChapter still names the
    // chapter being left, and the change events of loading or emptying must not reach its file.
    m_state.AutoSaveArmed = false;
    if (ChapterFileExists(chapter)) {
        LoadChapterFile(chapter, m_memo);
    } else {
        m_memo.clear();
        SaveChapterFile(chapter, m_memo, m_sync);
    }
    m_state.CurrentChapter = chapter;
    m_state.AutoSaveArmed = true;
}

void ChapterSwitcher::Memo1Change()
{
    if (!m_state.AutoSaveArmed)
        return;
    if (m_state.CurrentChapter >= 1 && m_state.CurrentChapter <= 4)
        SaveChapterFile(m_state.CurrentChapter, m_memo, m_sync);
}

void ChapterSwitcher::checkSyncOf(int chapter)
{
    if (m_state.AutoSaveArmed && chapter == m_state.CurrentChapter)
        return;
    reportSyncFailure(chapter, m_sync);
}

void ChapterSwitcher::finishSaving(std::chrono::milliseconds bound)
{
    m_state.AutoSaveArmed = false;
    m_sync.flushWithin(bound);
}

bool ChapterSwitcher::allSavesDurable()
{
    return m_sync.allDurable();
}
