// The toadstool as triangles: a sink that takes the sweeps' and the clipper's primitives
// and assembles them the way OpenGL does, for the export formats.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelkrin {

// One named part. Vertices are shared where both position and normal are the same.
struct MeshPart {
    std::string name;
    float color[3] = {1, 1, 1};          // as the viewer's light colours it, sRGB
    std::vector<float> positions;        // x y z per vertex
    std::vector<float> normals;          // unit length, x y z per vertex
    std::vector<std::uint32_t> indices;  // three per triangle, winding kept

    size_t vertexCount() const { return positions.size() / 3; }
    size_t triangleCount() const { return indices.size() / 3; }
};

// A colour channel as files store it, linear, from the sRGB value that the viewer shows.
float linearFromSrgb(float value);

// The triangles OpenGL assembles from `count` vertices of one primitive, as vertex
// numbers in the primitive, each triangle in the primitive's own winding.
std::vector<std::array<int, 3>> primitiveTriangles(GLenum mode, int count);

// Unit length in double precision, rounded once; (0, 1, 0) for a zero vector.
std::array<float, 3> unitNormal(double x, double y, double z);

using MeshVertex = std::array<float, 6>;  // position, then normal

// True when the triangle's corners span no area, computed in double from the floats.
bool hasZeroArea(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c);

// Adds vertices to a part, each distinct (position, normal) once, and gives their index.
class VertexIndex {
public:
    explicit VertexIndex(MeshPart& part) : part_(part) {}
    std::uint32_t indexOf(const MeshVertex& v);

private:
    struct Hash {
        size_t operator()(const MeshVertex& v) const;
    };
    MeshPart& part_;
    std::unordered_map<MeshVertex, std::uint32_t, Hash> indexByVertex_;
};

// Receives begin, normal, vertex and end like OpenGL and adds the primitive's triangles
// to a part: every vertex takes the normal given last, positions are rounded to float as
// OpenGL stores them, then scaled and rounded once more, and triangles of zero area are
// dropped.
class MeshSink {
public:
    MeshSink(MeshPart& part, double scale) : part_(part), index_(part), scale_(scale) {}

    void begin(GLenum mode);
    void normal(const float n[3]) { normal(n[0], n[1], n[2]); }
    void normal(double x, double y, double z) { normal_ = unitNormal(x, y, z); }
    void vertex(const float v[3]) { vertex(v[0], v[1], v[2]); }
    void vertex(double x, double y, double z);
    void end();

private:
    MeshPart& part_;
    VertexIndex index_;
    double scale_;
    GLenum mode_ = GL_TRIANGLES;
    std::array<float, 3> normal_ = {0, 1, 0};
    std::vector<MeshVertex> primitive_;
};

}  // namespace zelkrin
