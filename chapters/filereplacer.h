#pragma once

#include <QByteArray>
#include <QByteArrayView>

class BackgroundSync;

/** Why a file could not be replaced, and its errno. */
struct FileReplaceError
{
    enum Stage {
        Open,    // before any byte of the file changed
        Write,   // writing failed; the file holds its previous bytes again
        Restore, // writing in place failed and the previous bytes could not be put back
    };
    Stage stage;
    int errorNumber;
};

/**
 * Replaces the whole content of the file at path with bytes.
 *
 * The file is locked exclusively (flock, without waiting) for the whole operation. The new
 * bytes go into a fresh file beside it (`.<name>.saving-` and eight letters or digits, created
 * exclusively), which takes the file's owner, mode, ACL and extended attributes and is renamed
 * over it; the file a symbolic link points to is the one replaced (or created). Where the
 * rename would change the file to its writer (a second hard link, an owner or an attribute the
 * new file cannot take, a folder that lets us write but not create) the file is written in
 * place instead, and put back as it was when that fails. A file without any write permission
 * bit, a pipe, a device and a socket are never written. What an earlier, killed replacement of
 * the same file left behind is removed. A new file is always readable and writable by its owner.
 *
 * The written file, its folder and the replaced version are handed to sync, keyed by path.
 * Throws FileReplaceError.
 */
void replaceFileContents(const QByteArray &path, QByteArrayView bytes, BackgroundSync &sync);

/** The prefix of the temporary names used while replacing the file named base. */
QByteArray replacementPrefix(const QByteArray &base);
