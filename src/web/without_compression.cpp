// The web package writes no compressed glTF (Debian's meshoptimizer has no WebAssembly
// build), so its bindings never ask for the encoders; these stand in for them.
#include <stdexcept>

#include "mesh/meshopt_encoding.h"

namespace zelkrin::internal {

std::vector<unsigned char> encodedVertices(const std::string&, size_t, size_t) {
    throw std::invalid_argument("the web package writes no compressed glTF");
}

std::vector<unsigned char> encodedTriangles(const std::string&, size_t) {
    throw std::invalid_argument("the web package writes no compressed glTF");
}

}  // namespace zelkrin::internal
