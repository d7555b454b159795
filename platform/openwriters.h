#pragma once

/** Whether some process holds a file open for writing, as far as the system can tell. */
enum class OpenWriters {
    None,    // nobody: whoever wrote it has closed it
    Some,    // open for writing somewhere, or locked by a writer
    Unknown, // the system cannot tell (a file of another user, a file system without leases,
             // a network share, where other computers write unseen)
};

/**
 * Asks about the file fd refers to (open read-only, by this process). The kernel refuses a
 * read lease on a file that any process has open for writing, which is what this asks: the
 * lease, when granted, is given back at once. A file held under an exclusive flock counts as
 * open for writing. On a network share the answer is Unknown (but for such a lock): a lease
 * there sees this computer's programs only. Never fails.
 */
OpenWriters openWritersOf(int fd);
