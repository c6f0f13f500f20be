// The exporter's command line: its options, the outputs that use them, and its usage.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/options.h"

namespace zelkrin::internal {

// A call as its command line asks for it.
struct Call {
    Options options;
    std::vector<std::string> notes;  // one for each option given that none of the outputs uses
};

// The call that the arguments ask for, or nothing where --help or --version has answered on
// standard output. Throws UsageError, CLI11's own messages among them.
std::optional<Call> callOf(int argc, char** argv);

}  // namespace zelkrin::internal
