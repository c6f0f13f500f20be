// Builds without meshoptimizer (WebAssembly and Windows, for which Debian has none) write no
// compressed glTF; these stand in for the encoders and refuse.
#include <stdexcept>

#include "mesh/meshopt_encoding.h"

namespace zelkrin::internal {

std::vector<unsigned char> encodedVertices(const std::string&, size_t, size_t) {
    throw std::invalid_argument("this build of the library writes no compressed glTF");
}

std::vector<unsigned char> encodedTriangles(const std::string&, size_t) {
    throw std::invalid_argument("this build of the library writes no compressed glTF");
}

size_t encodedVerticesBound(size_t, size_t) {
    throw std::invalid_argument("this build of the library writes no compressed glTF");
}

size_t encodedTrianglesBound(size_t, size_t) {
    throw std::invalid_argument("this build of the library writes no compressed glTF");
}

}  // namespace zelkrin::internal
