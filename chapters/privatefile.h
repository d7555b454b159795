#pragma once

#include "platform/filedescriptor.h"

#include <QByteArrayView>
#include <QString>

/**
 * Puts bytes whole at path, a file of the history's own (readable by its owner alone): written
 * into a fresh hidden file beside it, then renamed over, so a kill leaves the old file or the
 * whole new one, never a part. With sync, the bytes and the new name are on the disk before
 * this returns, and nothing is returned; without, the new file is returned open, for whoever
 * syncs it later. A failure leaves no hidden file behind.
 * Throws Failure "Stream write error" (the disk is full or failing) or "Cannot create file
 * "<path>". <reason>".
 */
FileDescriptor replacePrivateFile(const QString &path, QByteArrayView bytes, bool sync);

/** Makes a folder's entries durable (its fsync); one that cannot be synced is left. */
void syncFolderEntries(const QString &folder);
