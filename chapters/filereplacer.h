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
 * Replaces the whole content of the file at path with bytes, so that at every instant it holds
 * either its previous bytes or the new ones and stays the same file to its writer: a fresh
 * file renamed over it, or a write in place where a rename would change it. The rules (locks,
 * links, owners and attributes, leftovers of killed replacements, what each failure leaves)
 * are docs/saving.md's "Replacing the chapter" and "Writing in place".
 *
 * When memory knows a version of the file and the file now holds other bytes, nothing is
 * written. The written file, its folder and the replaced version are handed to sync, keyed by
 * path; memory then describes the written version. Throws FileReplaceError.
 */
ReplaceOutcome replaceFileContents(const QByteArray &path, QByteArrayView bytes,
                                   BackgroundSync &sync, ReplacementMemory &memory);

/** The same for a file nothing is known of: it is replaced whatever it holds. */
void replaceFileContents(const QByteArray &path, QByteArrayView bytes, BackgroundSync &sync);

/** The prefix of the temporary names used while replacing the file named base. */
QByteArray replacementPrefix(const QByteArray &base);
