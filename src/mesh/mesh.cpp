/*
 * Turns primitives handed over vertex by vertex into indexed triangles, with the small geometry
 * and colour arithmetic that goes with them. MeshSink carries the main path: begin empties its
 * buffer, vertex stores each scaled position with the current normal, and end cuts the buffer into
 * triangles and appends the vertices they use, with their indices, to the part. No vertex reaches
 * the part before end, so a primitive that is never ended is lost at the next begin.
 */
#include "mesh/mesh.h"

#include <algorithm>
#include <cmath>

namespace zelkrin::internal {

void Bounds::add(const std::vector<float>& positions) {
    // Written as i + 2 < size because size - 2 would wrap around for an empty vector. Floats left
    // over after the last full triple are ignored.
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], double(positions[i + k]));
            high[k] = std::max(high[k], double(positions[i + k]));
        }
    }
}

Bounds boundsOf(const Part& part) {
    Bounds bounds;
    bounds.add(part.positions);
    return bounds;
}

Bounds boundsOf(const std::vector<const Mesh*>& meshes) {
    Bounds bounds;
    for (const Mesh* mesh : meshes) {
        for (const Part& part : mesh->parts) bounds.add(part.positions);
    }
    return bounds;
}

float linearFromSrgb(float value) {
    const double c = value;
    // A straight line near black, a power curve above it: 0.5 becomes about 0.214.
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

double srgbFromLinear(double value) {
    return value <= 0.0031308 ? 12.92 * value : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

std::vector<std::array<int, 3>> primitiveTriangles(Primitive primitive, int count) {
    std::vector<std::array<int, 3>> triangles;
    switch (primitive) {
        case Primitive::triangles:
            for (int i = 0; i + 2 < count; i += 3) triangles.push_back({i, i + 1, i + 2});
            break;
        case Primitive::triangleFan:
            // Vertex 0 is a corner of every triangle: 5 vertices give (0, 1, 2), (0, 2, 3) and (0,
            // 3, 4).
            for (int i = 1; i + 1 < count; ++i) triangles.push_back({0, i, i + 1});
            break;
        case Primitive::quads:
            for (int i = 0; i + 3 < count; i += 4) {
                triangles.push_back({i, i + 1, i + 2});
                triangles.push_back({i, i + 2, i + 3});
            }
            break;
        case Primitive::quadStrip:
            // Quad n is made of vertices 2n, 2n+1, 2n+3, 2n+2.
            for (int i = 0; i + 3 < count; i += 2) {
                // The first 4 vertices give (0, 1, 3) and (0, 3, 2), which share the diagonal 0-3
                // and turn the same way.
                triangles.push_back({i, i + 1, i + 3});
                triangles.push_back({i, i + 3, i + 2});
            }
            break;
    }
    return triangles;
}

std::array<float, 3> unitNormal(double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // Without this, 0 / 0 would put NaN into the normal.
    if (length == 0.0) return {0, 1, 0};
    return {float(x / length), float(y / length), float(z / length)};
}

size_t triangleCount(const Mesh& mesh) {
    size_t count = 0;
    for (const Part& part : mesh.parts) count += triangleCount(part);
    return count;
}

void MeshSink::begin(Primitive primitive) {
    primitive_ = primitive;
    vertices_.clear();
}

// Rounded to float first, as OpenGL stores a vertex, so that the float cap and the double
// stem meet at the same scaled bits.
void MeshSink::vertex(double x, double y, double z, const float uv[2]) {
    const auto scaled = [this](double c) { return float(double(float(c)) * scale_); };
    vertices_.push_back(
        {scaled(x), scaled(y), scaled(z), normal_[0], normal_[1], normal_[2], uv[0], uv[1]});
}

// Tests the three components of the cross product of two edges, reading only the position floats.
// The comparison with zero is exact, with no tolerance, so a thin sliver whose computed area is
// not zero is kept.
bool hasZeroArea(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return u[1] * v[2] - u[2] * v[1] == 0.0 && u[2] * v[0] - u[0] * v[2] == 0.0 &&
           u[0] * v[1] - u[1] * v[0] == 0.0;
}

// A vertex of the primitive is numbered at its first corner, once: most are the corners of
// two triangles or more.
void MeshSink::end() {
    constexpr std::uint32_t unnumbered = UINT32_MAX;
    numbers_.assign(vertices_.size(), unnumbered);
    for (const auto& t : primitiveTriangles(primitive_, int(vertices_.size()))) {
        // Skipped before numbering, so a vertex that only dropped triangles use never enters the
        // part.
        if (hasZeroArea(vertices_[t[0]], vertices_[t[1]], vertices_[t[2]])) continue;
        for (int corner : t) {
            if (numbers_[corner] == unnumbered)
                numbers_[corner] = appendVertex(part_, vertices_[corner]);
            part_.indices.push_back(numbers_[corner]);
        }
    }
    vertices_.clear();
}

void reserveVertices(Part& part, size_t count) {
    part.positions.reserve(part.positions.size() + 3 * count);
    part.normals.reserve(part.normals.size() + 3 * count);
    part.uvs.reserve(part.uvs.size() + 2 * count);
}

// One float at a time: a range insert of three costs more than hashing the vertex.
std::uint32_t appendVertex(Part& part, const MeshVertex& v) {
    for (int k = 0; k < 3; ++k) part.positions.push_back(v[k]);
    for (int k = 3; k < 6; ++k) part.normals.push_back(v[k]);
    for (int k = 6; k < 8; ++k) part.uvs.push_back(v[k]);
    // Counted after the pushes, hence the - 1: the first vertex of an empty part gets 0.
    return std::uint32_t(vertexCount(part) - 1);
}

// Returns a copy, which stays valid when a later push_back moves the part's arrays. The part must
// hold normals and texture coordinates for vertex `v`.
MeshVertex PartVertices::operator[](size_t v) const {
    const float* p = &part_->positions[3 * v];
    const float* n = &part_->normals[3 * v];
    const float* uv = &part_->uvs[2 * v];
    return {p[0], p[1], p[2], n[0], n[1], n[2], uv[0], uv[1]};
}

}  // namespace zelkrin::internal
