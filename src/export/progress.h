// A contact sheet's progress on the terminal: "[123/1024] seed 4711" on standard error,
// written over itself and cleared at the end however the sheet ends, Ctrl-C and a TERM
// included; nothing where standard error is not a terminal.
#pragma once

#include <signal.h>

#include <cstdint>

namespace zelkrin::internal {

class Progress {
public:
    // Shown for a sheet of more than four cells; `count` 0 shows nothing.
    explicit Progress(int count);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void cellDone(int cell, std::uint32_t seed);

private:
    int count_;
    bool shown_;
    struct sigaction interrupt_ = {};
    struct sigaction terminate_ = {};
};

}  // namespace zelkrin::internal
