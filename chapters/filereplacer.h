#pragma once

#include "chapters/diskversion.h"
#include "platform/filedescriptor.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

class BackgroundSync;

/** Why a file could not be replaced, and its errno. */
struct FileReplaceError
{
    enum Stage {
        NothingChanged, // failed before any byte of the file changed (a rename that failed too)
        Write,          // writing failed; the file holds its previous bytes again
        Restore,        // writing in place failed and the previous bytes could not be put back
    };
    Stage stage;
    int errorNumber;
};

/**
 * What replacing one file learnt about it that holds until another program acts on the file
 * or its folder: the version last loaded or written and where its entry lies. Kept from one
 * replacement of the file to the next, it spares the storage the questions whose answers
 * cannot have changed (on a network share each is a round trip on the typing path). What makes
 * a new file the same file to its writer (owner, mode, ACL, attributes) is not among them:
 * another program may add an ACL entry or an attribute without a trace in the file's owner,
 * mode, size or time, so each replacement reads it afresh.
 */
struct ReplacementMemory
{
    /** The file's version as last loaded or written; unknown: whatever is there is replaced. */
    DiskVersion version;

    /** Forgets what was learnt of the file's entry and attributes; keeps the version. */
    void forgetDetails()
    {
        place.clear();
        keepsReplacedAside = -1;
    }

    QByteArray place; // the entry last replaced (a link's file, not the link)
    bool leftoversRemoved = false;
    // Whether the file system sets a file renamed over while open aside (FUSE); -1 not known.
    int keepsReplacedAside = -1;
};

/** Whether the file was replaced. */
enum class ReplaceOutcome {
    Replaced,
    ChangedOnDisk, // it holds bytes other than memory's version: nothing was written
};

/**
 * Replaces the whole content of the file at path with bytes.
 *
 * The file is locked exclusively (flock, without waiting) for the whole operation. When memory
 * knows a version of the file and the file now holds other bytes, nothing is written. The new
 * bytes go into a fresh file beside it (`.<name>.saving-` and eight letters or digits, created
 * exclusively), which takes the file's owner, mode, ACL and extended attributes and is renamed
 * over it; the file a symbolic link points to is the one replaced (or created). Where the
 * rename would change the file to its writer (a second hard link, an owner or an attribute the
 * new file cannot take, a folder that lets us write but not create) the file is written in
 * place instead, and put back as it was when that fails. A file without any write permission
 * bit, a pipe, a device and a socket are never written. What an earlier, killed replacement of
 * the same file left behind is removed by the first replacement memory sees. A new file is
 * always readable and writable by its owner.
 *
 * The written file, its folder and the replaced version are handed to sync, keyed by path;
 * memory then describes the written version. Throws FileReplaceError.
 */
ReplaceOutcome replaceFileContents(const QByteArray &path, QByteArrayView bytes,
                                   BackgroundSync &sync, ReplacementMemory &memory);

/** The same for a file nothing is known of: it is replaced whatever it holds. */
void replaceFileContents(const QByteArray &path, QByteArrayView bytes, BackgroundSync &sync);

/** The prefix of the temporary names used while replacing the file named base. */
QByteArray replacementPrefix(const QByteArray &base);
