#pragma once

#include "platform/filesizelimit.h"

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

/**
 * Runs work in a child process whose files cannot grow beyond the limit, as the program runs:
 * a write beyond it fails with EFBIG, as on a full disk, instead of ending the process. The
 * child exits with 0 when work returns true, 1 otherwise. Returns the child's wait status, -1
 * when it could not be started or waited for.
 */
inline int statusOfChildUnderFileSizeLimit(rlim_t limit, const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        failWritesBeyondFileSizeLimit();
        const rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
}
