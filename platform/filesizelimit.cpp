#include "platform/filesizelimit.h"

#include <csignal>

namespace {

extern "C" void ignoreFileSizeSignal(int) {}

} // namespace

void failWritesBeyondFileSizeLimit()
{
    struct sigaction action = {};
    action.sa_handler = ignoreFileSizeSignal;
    sigemptyset(&action.sa_mask);
    // Restarting is harmless: a write beyond the limit returns EFBIG whether or not it restarts.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}
