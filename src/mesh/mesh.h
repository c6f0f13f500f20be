// The toadstool as triangles: a sink that takes the sweeps' and the clipper's primitives
// and assembles them the way OpenGL does, for the export formats.
#pragma once

#include <zelkrin/mesh.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/key_index.h"
#include "model/primitive.h"

namespace zelkrin::internal {

// The mesh types are the library's public ones.
using zelkrin::Mesh;
using zelkrin::Origin;
using zelkrin::Part;

// Vertices and triangles of a part, three floats or indices each.
inline size_t vertexCount(const Part& part) {
    return part.positions.size() / 3;
}
inline size_t triangleCount(const Part& part) {
    return part.indices.size() / 3;
}
size_t triangleCount(const Mesh& mesh);

using Position = std::array<float, 3>;

// Vertex `v`'s position.
inline Position positionOf(const Part& part, std::uint32_t v) {
    return {part.positions[3 * v], part.positions[3 * v + 1], part.positions[3 * v + 2]};
}

// The box around positions, in double as the writers compare them; low above high until a
// position is added.
struct Bounds {
    std::array<double, 3> low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    std::array<double, 3> high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    void add(const std::vector<float>& positions);
};
Bounds boundsOf(const Part& part);
Bounds boundsOf(const std::vector<const Mesh*>& meshes);

// A colour channel as files store it, linear, from the sRGB value that the viewer shows.
float linearFromSrgb(float value);
// And back, for a value in [0, 1].
double srgbFromLinear(double value);

// The triangles OpenGL assembles from `count` vertices of one primitive, as vertex
// numbers in the primitive, each triangle in the primitive's own winding.
std::vector<std::array<int, 3>> primitiveTriangles(Primitive primitive, int count);

// Unit length in double precision, rounded once; (0, 1, 0) for a zero vector.
std::array<float, 3> unitNormal(double x, double y, double z);

using MeshVertex = std::array<float, 8>;  // position, normal, then texture coordinates

// True when the triangle's corners span no area, computed in double from the floats.
bool hasZeroArea(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c);

// Room in the part's arrays for `count` more vertices.
void reserveVertices(Part& part, size_t count);
// Adds the vertex to the part and gives its index.
std::uint32_t appendVertex(Part& part, const MeshVertex& v);

// A part's vertices as keys of a KeyIndex, read where the part holds them, not copied.
class PartVertices {
public:
    explicit PartVertices(Part& part) : part_(&part) {}
    MeshVertex operator[](size_t v) const;
    size_t size() const { return vertexCount(*part_); }
    void push_back(const MeshVertex& v) { appendVertex(*part_, v); }
    void reserve(size_t count) { reserveVertices(*part_, count); }

private:
    Part* part_;
};

// Adds vertices to a part, each distinct (position, normal, uv) once, and gives their index.
// The part must have none when it starts.
class VertexIndex {
public:
    explicit VertexIndex(Part& part, size_t expected = 0) : numbers_(PartVertices(part)) {
        numbers_.reserve(expected);
    }
    std::uint32_t indexOf(const MeshVertex& v) { return numbers_.insert(v).first; }

private:
    KeyIndex<MeshVertex, FloatsHash, PartVertices> numbers_;
};

// Receives begin, normal, vertex and end like OpenGL, with texture coordinates for each
// vertex, and adds the primitive's triangles to a part: every vertex takes the normal given
// last, positions are rounded to float as OpenGL stores them, then scaled and rounded once
// more, and triangles of zero area are dropped. A vertex is shared by the triangles of its
// primitive; sharing across primitives is the welding's (weldedMesh), which numbers the
// vertices of the whole part in the same order either way.
class MeshSink {
public:
    // `expected` vertices are made room for at once.
    MeshSink(Part& part, double scale, size_t expected = 0) : part_(part), scale_(scale) {
        reserveVertices(part, expected);
    }

    void begin(Primitive primitive);
    void normal(const float n[3]) { normal(n[0], n[1], n[2]); }
    void normal(double x, double y, double z) { normal_ = unitNormal(x, y, z); }
    void vertex(const float v[3], const float uv[2]) { vertex(v[0], v[1], v[2], uv); }
    void vertex(double x, double y, double z, const float uv[2]);
    void end();

private:
    Part& part_;
    double scale_;
    Primitive primitive_ = Primitive::triangles;
    std::array<float, 3> normal_ = {0, 1, 0};
    std::vector<MeshVertex> vertices_;    // of the primitive under way
    std::vector<std::uint32_t> numbers_;  // each one's number in the part, once it has one
};

}  // namespace zelkrin::internal
