/*
 * Each encoder allocates meshoptimizer's worst case, encodes into it and cuts the vector to the
 * length written; the bound functions give that worst case without encoding.
 */
#include "mesh/meshopt_encoding.h"

#include <meshoptimizer.h>

#include <algorithm>

namespace zelkrin::internal {

std::vector<unsigned char> encodedVertices(const std::string& bytes, size_t count, size_t stride) {
    std::vector<unsigned char> encoded(meshopt_encodeVertexBufferBound(count, stride));
    encoded.resize(
        meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), bytes.data(), count, stride));
    return encoded;
}

std::vector<unsigned char> encodedTriangles(const std::string& bytes, size_t count) {
    const auto* indices = reinterpret_cast<const unsigned*>(bytes.data());
    // The highest index plus one stands for the vertex count: 0, 2, 5 give 6. An empty list is
    // caught first, as max_element would return an end that can't be read.
    const size_t vertices = count == 0 ? 0 : *std::max_element(indices, indices + count) + 1;
    std::vector<unsigned char> encoded(meshopt_encodeIndexBufferBound(count, vertices));
    encoded.resize(meshopt_encodeIndexBuffer(encoded.data(), encoded.size(), indices, count));
    return encoded;
}

size_t encodedVerticesBound(size_t count, size_t stride) {
    return meshopt_encodeVertexBufferBound(count, stride);
}

// Covers encodedTriangles' result only if `vertices` exceeds the highest index.
size_t encodedTrianglesBound(size_t count, size_t vertices) {
    return meshopt_encodeIndexBufferBound(count, vertices);
}

}  // namespace zelkrin::internal
