#pragma once

#include "platform/filedescriptor.h"
#include "platform/openwriters.h"

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <optional>
#include <sys/stat.h>
#include <vector>

class HistoryKeeper;

/** What a look at a file shows of it without reading it: any write changes one of these. */
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};
    struct timespec changed = {};

    static FileStamp of(const struct stat &info);
    bool operator==(const FileStamp &other) const;
};

/**
 * When another program has finished writing a file, from looks at it over time. It has
 * finished once the file has not changed for a quiet time and nobody holds it open for writing:
 * QuietWhenClosed when the system says so, QuietWhenUnknown where it cannot tell (a file of
 * another user, a file system without leases). A writer that keeps it open, or keeps changing
 * it, past Bound since the first look has taken too long: the writer may be asked then, and
 * the file is followed until it is complete (UnfinishedVersions).
 */
class OtherWrite
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds QuietWhenClosed{500};
    static constexpr std::chrono::milliseconds QuietWhenUnknown{2000};
    static constexpr std::chrono::seconds Bound{30};

    enum class Verdict {
        Writing,  // look again later
        Finished, // compare now
        TooLong,  // still writing at the bound
    };

    OtherWrite(Clock::time_point now, const FileStamp &stamp);

    /** One look: the file's stamp now and who holds it open for writing. */
    Verdict look(Clock::time_point now, const FileStamp &stamp, OpenWriters writers);

private:
    Clock::time_point m_started;
    Clock::time_point m_lastChange;
    FileStamp m_stamp;
};

/** The chapter file's stamp and who writes it, by path; an absent file has no writers. */
FileStamp lookAtFile(const QByteArray &path, OpenWriters &writers);

/**
 * Versions of a chapter that another program was still writing when the writer had to choose:
 * each is kept open (a file renamed over or deleted meanwhile lives on while open) and its
 * whole content goes into the chapter's history once the program has finished writing it,
 * then again each time it is written anew, until nobody writes it any more.
 */
class UnfinishedVersions
{
public:
    /** How long a file whose writers the system cannot tell is followed after its last write. */
    static constexpr std::chrono::seconds FollowUnknown{60};

    /**
     * Follows the file at path for chapter; its content now, of digest keptDigest, is in the
     * history already. A file that cannot be opened is not followed. Never fails.
     */
    void follow(int chapter, const QByteArray &path, std::size_t keptDigest,
                OtherWrite::Clock::time_point now);

    /**
     * Keeps in the history each followed version that is complete and not kept yet, and stops
     * following the finished ones. Throws the history's Failure (that version stays followed).
     */
    void look(OtherWrite::Clock::time_point now, HistoryKeeper &history);

    bool isEmpty() const { return m_versions.empty(); }

private:
    struct Followed
    {
        int chapter = 0;
        FileDescriptor file;
        FileStamp stamp;
        OtherWrite::Clock::time_point lastChange;
        std::size_t keptDigest = 0;
        OtherWrite::Clock::time_point retryAt;
    };
    std::vector<Followed> m_versions;
};
