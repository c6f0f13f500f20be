// The exporter's name, as its messages begin, and with its version, as its files name it.
#pragma once

#include <string>

namespace zelkrin::internal {

inline const std::string program = "zelkrin-export";
inline const std::string software = program + " " + ZELKRIN_VERSION;

}  // namespace zelkrin::internal
