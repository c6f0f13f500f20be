#include "export/progress.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace zelkrin::internal {

namespace {

constexpr char clearLine[] = "\r\033[K";

// Ctrl-C or a TERM while the progress shows: the line is cleared before the program ends
// as the signal ends it.
extern "C" void clearLineAndEnd(int signal) {
    ssize_t written = write(STDERR_FILENO, clearLine, sizeof clearLine - 1);
    (void)written;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

Progress::Progress(int count) : count_(count), shown_(count > 4 && isatty(STDERR_FILENO)) {
    if (!shown_) return;
    struct sigaction clearing = {};
    clearing.sa_handler = clearLineAndEnd;
    sigaction(SIGINT, &clearing, &interrupt_);
    sigaction(SIGTERM, &clearing, &terminate_);
}

Progress::~Progress() {
    if (!shown_) return;
    std::fputs(clearLine, stderr);
    std::fflush(stderr);
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGTERM, &terminate_, nullptr);
}

void Progress::cellDone(int cell, std::uint32_t seed) {
    if (shown_) std::fprintf(stderr, "\r[%d/%d] seed %u", cell + 1, count_, seed);
}

}  // namespace zelkrin::internal
