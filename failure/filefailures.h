#pragma once

#include "failure/failure.h"

#include <QString>

// The failures of file operations, each text made here alone, whoever meets them: the chapters,
// their history, the one-window lock. reason is the system's text for the error.

/** Failure "Cannot create file "<path>". <reason>". */
Failure cannotCreateFile(const QString &path, const QString &reason);

/** Failure "Cannot open file "<path>". <reason>". */
Failure cannotOpenFile(const QString &path, const QString &reason);

/** Failure "Stream write error": the disk is full or failing. */
Failure streamWriteError();

/** Failure "Stream read error". */
Failure streamReadError();
