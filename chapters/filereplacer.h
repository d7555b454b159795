#pragma once

#include <QByteArray>
#include <QByteArrayView>

class BackgroundSync;

/** Why a file could not be replaced: its errno, and whether the data itself failed to go out. */
struct FileReplaceError
{
    enum Stage { Open, Write };
    Stage stage;
    int errorNumber;
};

/**
 * Replaces a file's whole content so that, at every instant and after a kill at any instant,
 * the file holds either its previous bytes or the new ones.
 *
 * The new text goes into a fresh file beside the target, created exclusively under a new name
 * with the target's permission bits (and owner and group, where the process may set them),
 * and is renamed over it. A symbolic link stays a link: the file it points to is replaced.
 * Where a rename would change what the writer sees, the file is written in place instead
 * (the old content is only cut after the new one fits): a file with more than one hard link,
 * a file whose owner this process cannot give a new file, a folder that does not let us create.
 *
 * The existing file is locked exclusively (flock, without waiting) for the whole operation,
 * so a file held by another program fails the save and a reader sees the save as one step.
 * A file without any write permission bit is never written, whoever runs the program. A path
 * that is a pipe, device or socket is never opened. Leftovers of an earlier replacement of the
 * same file that was killed midway are removed. A new file is always writable by its owner.
 *
 * Making the result durable and closing the replaced file are handed to sync.
 * Throws FileReplaceError: Open with the errno for anything before the data is written
 * (EINVAL for a special file, EACCES for a read-only one), Write when the data, its flush on
 * close or the truncation fails; the file then keeps its previous content.
 */
void replaceFileContents(const QByteArray &path, QByteArrayView bytes, BackgroundSync &sync);

/** The prefix of the temporary names used while replacing the file named base. */
QByteArray replacementPrefix(const QByteArray &base);
