#include "chapters/chapterswitcher.h"

#include "chapters/backgroundsync.h"

#include "chapters/chaptereditor.h"
#include "chapters/chapterfiles.h"
#include "chapters/keptversions.h"
#include "chapters/versionchooser.h"
#include "failure/failure.h"
#include "platform/systemerror.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>

namespace {

// Sets a flag for as long as it lives, and gives it its previous value back on every way out.
class FlagScope
{
public:
    FlagScope(bool &flag, bool value) : m_flag(flag), m_previous(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_previous; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_previous;
};

bool isChapter(qint32 chapter)
{
    return chapter >= 1 && chapter <= 4;
}

} // namespace

ChapterSwitcher::ChapterSwitcher(ChapterEditor &memo, BackgroundSync &sync, VersionChooser &chooser,
                                 KeptVersions &kept)
    : m_memo(memo), m_sync(sync), m_chooser(chooser), m_kept(kept)
{
}

void ChapterSwitcher::OpenFirstChapter()
{
    // Auto-save is still disarmed here, so the change event of the load writes nothing.
    if (ChapterFileExists(1)) {
        LoadChapterFile(1, m_memo, m_memory);
    } else {
        m_memory = ReplacementMemory();
        static_cast<void>(SaveChapterFile(1, m_memo, m_sync, m_memory));
    }
    m_state.CurrentChapter = 1;
    m_state.AutoSaveArmed = true;
}

void ChapterSwitcher::SwitchToChapter(int chapter)
{
    // The editor's version of the chapter being left would be gone with the switch: when
    // another program wrote that chapter, the writer chooses first.
    if (m_state.AutoSaveArmed && isChapter(m_state.CurrentChapter) && !m_asking &&
        ExamineChapterFile(m_state.CurrentChapter, m_memory).state == ChapterOnDisk::Changed)
        settleChangedChapter();

    // Disarm first: until the new chapter is in the editor, CurrentChapter still names the
    // chapter being left, and the change events of loading or emptying must not reach its file.
    m_state.AutoSaveArmed = false;
    if (ChapterFileExists(chapter)) {
        LoadChapterFile(chapter, m_memo, m_memory);
    } else {
        m_memo.clear();
        m_memory = ReplacementMemory();
        static_cast<void>(SaveChapterFile(chapter, m_memo, m_sync, m_memory));
    }
    m_state.CurrentChapter = chapter;
    m_state.AutoSaveArmed = true;
}

void ChapterSwitcher::Memo1Change()
{
    if (!m_state.AutoSaveArmed || !isChapter(m_state.CurrentChapter))
        return;
    // The box asking the writer is open: the change stays in the editor until the answer.
    if (m_asking)
        return;
    if (!SaveChapterFile(m_state.CurrentChapter, m_memo, m_sync, m_memory))
        settleChangedChapter();
}

void ChapterSwitcher::chapterFolderChanged(const QString &name)
{
    if (!m_state.AutoSaveArmed || !isChapter(m_state.CurrentChapter) || m_asking)
        return;
    const QString chapterName = QFileInfo(chapterFilePath(m_state.CurrentChapter)).fileName();
    if (!name.isEmpty() && name != chapterName)
        return;
    // The folder's own attributes (a default ACL) shape every new file made in it.
    if (name.isEmpty())
        m_memory.forgetDetails();
    checkChapterOnDisk();
}

void ChapterSwitcher::checkChapterOnDisk()
{
    if (!m_state.AutoSaveArmed || !isChapter(m_state.CurrentChapter) || m_asking)
        return;
    if (ExamineChapterFile(m_state.CurrentChapter, m_memory).state == ChapterOnDisk::Changed)
        settleChangedChapter();
}

QString ChapterSwitcher::watchedFolder() const
{
    if (!isChapter(m_state.CurrentChapter))
        return QString();
    return QFileInfo(chapterFilePath(m_state.CurrentChapter)).path();
}

void ChapterSwitcher::settleChangedChapter()
{
    const FlagScope asking(m_asking, true);
    const int chapter = m_state.CurrentChapter;
    const QDateTime now = QDateTime::currentDateTime();
    VersionChooser::Question question;
    question.chapter = chapter;
    question.chapterPath = chapterFileFullPath(chapter);
    question.editorCopyPath = m_kept.pathFor(chapter, KeptVersions::Origin::Editor, now);
    question.diskCopyPath = m_kept.pathFor(chapter, KeptVersions::Origin::Disk, now);
    // Nothing is written to the chapter while the box is open; what the file holds once the
    // writer has answered is what is kept or loaded.
    if (m_chooser.chooseVersion(question) == VersionChooser::Choice::KeepDisk)
        keepDiskVersion(question.editorCopyPath);
    else
        keepEditorVersion(question.diskCopyPath);
}

void ChapterSwitcher::keepDiskVersion(const QString &editorCopy)
{
    // The editor's text is safe on disk before the editor gives it up; a failure leaves both
    // versions where they are, and the next change asks again.
    m_kept.keep(editorCopy, m_memo.text());
    // The load's own change event must not save; a failed load leaves the chapter's old text
    // in the editor and auto-save armed, so the next change asks again.
    const FlagScope disarmed(m_state.AutoSaveArmed, false);
    LoadChapterFile(m_state.CurrentChapter, m_memo, m_memory);
}

void ChapterSwitcher::keepEditorVersion(const QString &diskCopy)
{
    const int chapter = m_state.CurrentChapter;
    // A program that never stops writing the file is not followed for ever.
    constexpr int MostRounds = 8;
    for (int copy = 1; copy <= MostRounds; ++copy) {
        const ChapterOnDisk found = ReadChapterFile(chapter);
        if (found.state != ChapterOnDisk::Absent) {
            const QString path = copy == 1 ? diskCopy
                                           : m_kept.pathFor(chapter, KeptVersions::Origin::Disk,
                                                            QDateTime::currentDateTime());
            m_kept.keep(path, found.bytes);
            m_memory = ReplacementMemory();
            m_memory.version = found.version;
        }
        // Saved over exactly the version kept; written yet again meanwhile, that one is kept too.
        if (SaveChapterFile(chapter, m_memo, m_sync, m_memory))
            return;
    }
    throw Failure(QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(chapterFileFullPath(chapter), systemErrorText(EAGAIN)));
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
