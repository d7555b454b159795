#pragma once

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
 * An exclusive claim on a folder for as long as this object holds it: a flock(2) on the folder
 * itself. Nothing is written into the folder for it, every path and link to the folder meets the
 * same lock, and the system drops it when the process ends, however it ends, so a program that
 * was killed never stands in the way of the next one. Programs started from this one (the
 * browser) do not inherit it.
 */
class InstanceLock
{
public:
    enum class Outcome {
        Held,          ///< this object holds the folder now
        HeldElsewhere, ///< another open of the folder holds it, in this process or another
        NoFolder       ///< nothing there to hold: no folder, a plain file, a dangling link
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /**
     * Tries to take the folder at the path, without waiting. Returns at once when this object
     * holds a folder already. Throws Failure "Cannot lock folder "<full path>". <reason>" when
     * the folder exists but cannot be opened (no read permission on it, too many open files).
     */
    Outcome tryLock(const QString &path);

    bool isHeld() const { return m_descriptor >= 0; }

    /** The folder held, or the one found held elsewhere by the last tryLock. */
    FolderIdentity identity() const { return m_identity; }

    /** Gives the folder up; another program may take it from now on. */
    void release();

private:
    int m_descriptor = -1;
    FolderIdentity m_identity;
};
