#include "chapters/chapterswitcher.h"

#include "chapters/backgroundsync.h"

#include "chapters/chaptereditor.h"
#include "chapters/chapterfiles.h"
#include "chapters/historykeeper.h"
#include "chapters/versionchooser.h"
#include "failure/failure.h"
#include "failure/filefailures.h"
#include "platform/systemerror.h"

#include <QDateTime>
#include <QFile>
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

} // namespace

ChapterSwitcher::ChapterSwitcher(ChapterEditor &memo, BackgroundSync &sync, VersionChooser &chooser,
                                 HistoryKeeper &history, Clock clock)
    : m_memo(memo), m_sync(sync), m_chooser(chooser), m_history(history),
      m_clock(clock ? std::move(clock) : Clock([] { return OtherWrite::Clock::now(); }))
{
}

bool ChapterSwitcher::isChapterOpen() const
{
    return m_state.AutoSaveArmed && isChapter(m_state.CurrentChapter);
}

bool ChapterSwitcher::isEditingUnasked() const
{
    return isChapterOpen() && !m_asking;
}

void ChapterSwitcher::openedChapter(int chapter)
{
    // What loading removed is no edit of the writer's.
    static_cast<void>(m_memo.takeRemovedCharacters());
    m_history.opened(chapter, m_memo.text());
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
    openedChapter(1);
}

void ChapterSwitcher::SwitchToChapter(int chapter)
{
    // The editor's version of the chapter being left would be gone with the switch: when
    // another program wrote that chapter, the writer chooses first.
    checkChapterOnDisk();
    if (isChapterOpen())
        m_history.leaving(m_state.CurrentChapter, m_memo.text(), HistoryReason::Switched);
    // Written yet again in the instant of that answer: the history holds the editor's version,
    // and the chapter opened next is not held back for it.
    m_otherWrite.reset();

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
    openedChapter(chapter);
}

void ChapterSwitcher::reportHistoryFailure()
{
    m_history.reportFailure();
}

void ChapterSwitcher::Memo1Change()
{
    if (!isChapterOpen())
        return;
    // The history follows the editor's text, also while saves are held or failing; the text
    // before a large removal is kept before the save below replaces the chapter.
    m_history.changed(m_state.CurrentChapter, m_memo.takeRemovedCharacters(),
                      [this] { return m_memo.textBeforeLastChange(); });
    // The box asking the writer is open, or another program is writing the chapter: the
    // change stays in the editor until the answer, or until that program has finished.
    if (m_asking || m_otherWrite)
        return;
    saveCurrentChapter();
    m_history.reportFailure();
}

void ChapterSwitcher::saveCurrentChapter()
{
    if (!SaveChapterFile(m_state.CurrentChapter, m_memo, m_sync, m_memory))
        startWaiting();
}

void ChapterSwitcher::startWaiting()
{
    OpenWriters writers = OpenWriters::Unknown;
    const FileStamp stamp =
        lookAtFile(QFile::encodeName(chapterFilePath(m_state.CurrentChapter)), writers);
    m_otherWrite.emplace(m_clock(), stamp);
}

void ChapterSwitcher::restoreVersion(int chapter, const QByteArray &bytes)
{
    if (!isEditingUnasked() || chapter != m_state.CurrentChapter)
        throw Failure(QStringLiteral("The version belongs to a chapter that is no longer open"));
    if (!m_memo.capacity().holds(bytes))
        throw Failure(TextCapacity::ExceededMessage);
    m_history.keepNow(chapter, m_memo.text(), HistoryReason::Restored);
    m_memo.replaceTextAsEdit(bytes);
}

void ChapterSwitcher::replacingAll()
{
    if (!isChapterOpen())
        throw Failure(NoChapterOpenMessage);
    m_history.replacingAll(m_state.CurrentChapter, m_memo.text());
}

void ChapterSwitcher::keepDueVersion()
{
    if (isChapterOpen())
        m_history.keepIfDue(m_state.CurrentChapter, [this] { return m_memo.text(); });
    m_history.thin();
    m_history.reportFailure();
}

void ChapterSwitcher::keepVersionAtClose()
{
    if (isChapterOpen())
        m_history.leaving(m_state.CurrentChapter, m_memo.text(), HistoryReason::Closed);
    m_history.reportFailure();
}

void ChapterSwitcher::chapterFolderChanged(const QString &name)
{
    if (!isEditingUnasked())
        return;
    const QString chapterName = QFileInfo(chapterFilePath(m_state.CurrentChapter)).fileName();
    if (!name.isEmpty() && name != chapterName)
        return;
    // The folder's own attributes (a default ACL) shape every new file made in it.
    if (name.isEmpty())
        m_memory.forgetDetails();
    // A file deleted is written anew by the next save, as before it was ever written.
    if (!m_otherWrite &&
        examineChapterFile(m_state.CurrentChapter, m_memory) == ChapterFileState::Changed)
        startWaiting();
}

void ChapterSwitcher::checkChapterOnDisk()
{
    if (!isEditingUnasked())
        return;
    if (!m_otherWrite &&
        examineChapterFile(m_state.CurrentChapter, m_memory) != ChapterFileState::Changed)
        return;
    OpenWriters writers = OpenWriters::Unknown;
    static_cast<void>(
        lookAtFile(QFile::encodeName(chapterFilePath(m_state.CurrentChapter)), writers));
    m_otherWrite.reset();
    decideOnChapterFile(writers);
}

bool ChapterSwitcher::needsLooks() const
{
    return m_otherWrite.has_value() || !m_unfinished.isEmpty();
}

void ChapterSwitcher::lookAgain()
{
    // Not while the writer is being asked: the answer decides first.
    if (m_asking)
        return;
    const OtherWrite::Clock::time_point now = m_clock();
    if (m_otherWrite && isChapterOpen()) {
        OpenWriters writers = OpenWriters::Unknown;
        const FileStamp stamp =
            lookAtFile(QFile::encodeName(chapterFilePath(m_state.CurrentChapter)), writers);
        if (m_otherWrite->look(now, stamp, writers) != OtherWrite::Verdict::Writing) {
            m_otherWrite.reset();
            decideOnChapterFile(writers);
        }
    }
    m_unfinished.look(now, m_history);
}

void ChapterSwitcher::decideOnChapterFile(OpenWriters writers)
{
    const std::optional<ChapterFileContent> found = readChapterFile(m_state.CurrentChapter);
    if (found && (m_memory.version.holds(found->bytes) || found->bytes == m_memo.text())) {
        // Written again with the version saved last, or with exactly the editor's text (a
        // checkout of what was committed): no other version, and nothing to ask.
        m_memory.forgetDetails();
        m_memory.version = found->version;
    } else if (found) {
        settleChangedChapter(writers);
        return;
    }
    // What was typed meanwhile is saved now; a file deleted meanwhile is written anew by it.
    if (!m_memory.version.holds(m_memo.text()))
        saveCurrentChapter();
}

QString ChapterSwitcher::watchedFolder() const
{
    if (!isChapter(m_state.CurrentChapter))
        return QString();
    return QFileInfo(chapterFilePath(m_state.CurrentChapter)).path();
}

void ChapterSwitcher::settleChangedChapter(OpenWriters writers)
{
    const FlagScope asking(m_asking, true);
    const int chapter = m_state.CurrentChapter;
    const QDateTime asked = m_history.now();
    const std::optional<ChapterFileContent> found = readChapterFile(chapter);
    const QByteArray onDisk = found ? found->bytes : QByteArray();
    // A program that may still be writing the file: its version is followed to its end,
    // whatever the answer (a save renames the editor's version over it, and it writes on).
    if (writers != OpenWriters::None)
        m_unfinished.follow(chapter, QFile::encodeName(chapterFilePath(chapter)),
                            DiskVersion::digestOf(onDisk), m_clock());
    VersionChooser::Question question;
    question.chapter = chapter;
    question.chapterPath = chapterFilePath(chapter);
    question.editorCopyPath =
        m_history.planned(chapter, m_memo.text(), HistoryReason::EditorGivenUp, asked).path;
    question.diskCopyPath =
        m_history.planned(chapter, onDisk, HistoryReason::DiskGivenUp, asked).path;
    // Nothing is written to the chapter while the box is open; what the file holds once the
    // writer has answered is what is kept or loaded.
    if (m_chooser.chooseVersion(question) == VersionChooser::Choice::KeepDisk)
        keepDiskVersion(asked);
    else
        keepEditorVersion(asked);
}

void ChapterSwitcher::keepDiskVersion(const QDateTime &asked)
{
    // The editor's text is safe on disk before the editor gives it up; a failure leaves both
    // versions where they are, and the next change asks again.
    m_history.keepNow(m_state.CurrentChapter, m_memo.text(), HistoryReason::EditorGivenUp, asked);
    // The load's own change event must not save; a failed load leaves the chapter's old text
    // in the editor and auto-save armed, so the next change asks again.
    const FlagScope disarmed(m_state.AutoSaveArmed, false);
    LoadChapterFile(m_state.CurrentChapter, m_memo, m_memory);
    openedChapter(m_state.CurrentChapter);
}

void ChapterSwitcher::keepEditorVersion(const QDateTime &asked)
{
    const int chapter = m_state.CurrentChapter;
    // A program that never stops writing the file is not followed for ever.
    constexpr int MostRounds = 8;
    for (int copy = 1; copy <= MostRounds; ++copy) {
        const std::optional<ChapterFileContent> found = readChapterFile(chapter);
        if (found) {
            // The first under the name the question showed, when the file still holds what it
            // held then.
            m_history.keepNow(chapter, found->bytes, HistoryReason::DiskGivenUp,
                              copy == 1 ? asked : m_history.now());
            m_memory = ReplacementMemory();
            m_memory.version = found->version;
        }
        // Saved over exactly the version kept; written yet again meanwhile, that one is kept too.
        if (SaveChapterFile(chapter, m_memo, m_sync, m_memory))
            return;
    }
    throw cannotCreateFile(chapterFilePath(chapter), systemErrorText(EAGAIN));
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
