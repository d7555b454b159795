#pragma once

#include "platform/filedescriptor.h"

#include <QString>

#include <cstdint>

/** A folder as the file system knows it: the same for every path or link that reaches it. */
struct FolderIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FolderIdentity &a, const FolderIdentity &b)
    {
        return a.device == b.device && a.inode == b.inode;
    }
    friend bool operator!=(const FolderIdentity &a, const FolderIdentity &b) { return !(a == b); }
};

/**
 * An exclusive claim on a folder for as long as this object holds it: a flock(2) on a lock file
 * named by the folder's device and inode ("folder-<device>-<inode>.lock"), kept in a folder of
 * the user's alone outside the claimed one: "qinghe-novel" in the user's runtime folder
 * ($XDG_RUNTIME_DIR), or "/tmp/qinghe-novel-<uid>" where there is no runtime folder of the
 * user's own. Every path and link to the claimed folder meets the same lock; nothing is written
 * into it and nothing on its storage is kept open, so a USB stick holding it can be unmounted
 * while it is claimed. The system drops the lock when the process ends, however it ends, so a
 * program that was killed never stands in the way of the next one (its lock file stays, empty,
 * and is taken over). Programs started from this one (the browser) do not inherit it.
 */
class InstanceLock
{
public:
    enum class Outcome {
        Held,          ///< this object holds the folder now
        HeldElsewhere, ///< another claim holds it, in this process or another
        NoFolder       ///< nothing there to hold: no folder, a plain file, a dangling link
    };

    /** Keeps its lock files where the environment says ($XDG_RUNTIME_DIR, else /tmp). */
    InstanceLock();
    /**
     * Keeps its lock files in runtimeFolder/qinghe-novel when runtimeFolder is an absolute path
     * to a folder of this user's that nobody else may write to, otherwise in
     * temporaryFolder/qinghe-novel-<uid>.
     */
    InstanceLock(QString runtimeFolder, QString temporaryFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /**
     * Tries to take the folder at the path, without waiting. Returns at once when this object
     * holds a folder already. Throws Failure "Cannot lock folder "<full path>". <reason>" when
     * the folder cannot be looked at, and "Cannot create file "<lock file>". <reason>" when the
     * lock file cannot be made or opened; a folder for the lock files that is someone else's
     * (or not a folder) is refused, never used.
     */
    Outcome tryLock(const QString &path);

    bool isHeld() const { return m_descriptor.get() >= 0; }

    /** The folder held, or the one found held elsewhere by the last tryLock. */
    FolderIdentity identity() const { return m_identity; }

    /** The lock file of the folder held, or of the one found held elsewhere; empty before. */
    QString lockFilePath() const { return m_lockFile; }

    /** Gives the folder up (and removes its lock file); another program may take it from now. */
    void release();

private:
    QString lockFolder() const;

    QString m_runtimeFolder;
    QString m_temporaryFolder;
    FileDescriptor m_descriptor;
    FolderIdentity m_identity;
    QString m_lockFile;
};
