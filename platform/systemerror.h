#pragma once

#include <QString>

/**
 * The C library's text for the error number, as it stands in messages: trailing blanks,
 * line breaks and full stops removed.
 */
QString systemErrorText(int errorNumber);

/** Removes trailing blanks, line breaks and full stops, as system texts are shown. */
QString trimSystemText(QString text);

/**
 * The message for a failed I/O operation such as creating the chapter folder, chosen by the
 * error number's meaning: "File not found", "Invalid filename", "Too many open files",
 * "File access denied", otherwise "I/O error N".
 */
QString ioErrorMessage(int errorNumber);
