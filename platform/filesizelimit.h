#pragma once

/**
 * Makes a write that meets the file-size limit fail with EFBIG instead of ending the process
 * (by default SIGXFSZ kills it), so a chapter save that meets the limit keeps the old file and
 * says so. The signal is caught by a handler that does nothing rather than ignored: an
 * ignored signal stays ignored in the programs this one starts (the URL opener, the browser),
 * a caught one is back to its default there.
 */
void failWritesBeyondFileSizeLimit();
