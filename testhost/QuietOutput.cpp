/*
 * Swaps the stdout descriptor for /dev/null and back, with saved_ holding a duplicate of the real
 * one, or -1 while nothing is diverted.
 */
#include "testhost/QuietOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qxhost {

QuietOutput::QuietOutput(bool quiet) {
    if (!quiet) return;
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) {
        if (null >= 0) close(null);
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
        return;
    }
    close(null);
}

void QuietOutput::restore() {
    if (saved_ < 0) return;
    // Text still buffered from the quiet spell drains into /dev/null here; flushed after the dup2,
    // it would appear.
    std::fflush(stdout);
    (void)dup2(saved_, STDOUT_FILENO); // restoring the stream: no stream is left to report to
    close(saved_);
    saved_ = -1;
}

} // namespace qxhost
