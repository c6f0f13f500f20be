// meshoptimizer's encoders, as a compressed glTF holds its views (EXT_meshopt_compression).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zelkrin::internal {

// `count` vertices of `stride` bytes each, as ATTRIBUTES.
std::vector<unsigned char> encodedVertices(const std::string& bytes, size_t count, size_t stride);

// A triangle list's `count` indices, 32 bits each, as TRIANGLES.
std::vector<unsigned char> encodedTriangles(const std::string& bytes, size_t count);

// The most bytes that each encoding takes, as meshoptimizer bounds them.
size_t encodedVerticesBound(size_t count, size_t stride);
size_t encodedTrianglesBound(size_t count, size_t vertices);

}  // namespace zelkrin::internal
