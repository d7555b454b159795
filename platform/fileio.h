#pragma once

#include "platform/filedescriptor.h"

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

// Whole reads and writes of a file at an offset. The system may move fewer bytes than asked,
// or be interrupted by a signal before moving any; these go on until all of them are moved, the
// file ends or a real error stops them. Both leave the descriptor's own position alone.

/**
 * Reads bytes.size() bytes from the offset into bytes, which it shortens to what the file held
 * there: the file may have been shortened since its size was taken. Returns 0, or the errno of
 * the failure (bytes' contents are then undefined). Throws nothing.
 */
int readAllAt(int fd, QByteArray &bytes, off_t offset);

/**
 * Writes all size bytes of data at the offset. Returns 0, or the errno of the failure (ENOSPC
 * for a write the system cut short without saying why). Throws nothing.
 */
int writeAllAt(int fd, const char *data, qsizetype size, off_t offset);

/**
 * Opens path (following links) read-only and without waiting, and fills info, provided it is a
 * regular file or a folder: a pipe, device or socket is refused (errno EINVAL) without ever
 * being opened, as a pipe would block and a device may act on being opened. Returns the
 * descriptor, or none with errno set.
 */
FileDescriptor openFileOrFolder(const QByteArray &path, struct stat &info);

/**
 * The file fd refers to (a regular file or folder already examined, so that opening it cannot
 * block or act on a device), opened anew with flags; none with errno set.
 */
FileDescriptor reopenFile(int fd, int flags);
