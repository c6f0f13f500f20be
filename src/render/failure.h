// A failure at run time: what could not be done and the system's reason. The programs
// report it once, at their edge (zelkrin-export with exit status 1).
#pragma once

#include <stdexcept>

namespace zelkrin::internal {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace zelkrin::internal
