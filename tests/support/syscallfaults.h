#pragma once

// Makes one system call fail on demand, for the code linked into a test program with
// `-Wl,--wrap=<call>` for each call below (qinghe_wrap_syscalls in tests/CMakeLists.txt).
// Only calls made on the thread that armed the fault count, so a background thread's own
// calls neither use it up nor fail.
namespace SyscallFaults {

/**
 * The nth call of `call` from now on fails with error; with every set, that call and all
 * later ones of the same name fail.
 */
void arm(const char *call, int error, int nth = 1, bool every = false);

/** No call fails any more. */
void disarm();

/** How many calls of the armed name were seen since arm(). */
int seen();

} // namespace SyscallFaults
