/*
 * Recomputes a mesh's normals part by part, so facets of different parts never influence each
 * other even where they touch. For each part, a first pass takes every triangle's area normal, a
 * second lists the triangles around each distinct position, and a third gives each triangle corner
 * a normal summed from that list. The last pass needs both earlier results complete, since a
 * corner may draw on triangles that come later in the index order.
 */
#include "mesh/smooth_normals.h"

#include <cmath>
#include <vector>

#include "mesh/key_index.h"

namespace zelkrin::internal {

namespace {

using Vector = std::array<double, 3>;

// Twice the triangle's area along its normal: the cross product of two edges, in double.
Vector areaNormal(const Position& a, const Position& b, const Position& c) {
    const Vector u = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const Vector v = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

double dot(const Vector& a, const Vector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Part smoothPart(const Part& part) {
    const size_t triangles = triangleCount(part);
    std::vector<Vector> faces(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const std::uint32_t* c = &part.indices[3 * t];
        faces[t] =
            areaNormal(positionOf(part, c[0]), positionOf(part, c[1]), positionOf(part, c[2]));
    }
    // The triangles around each position.
    KeyIndex<Position, FloatsHash> positions;
    std::vector<std::vector<std::uint32_t>> around;
    for (size_t t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const auto [number, added] =
                positions.insert(positionOf(part, part.indices[3 * t + k]));
            // A new position gets its list here, which keeps `around` indexed by the numbers
            // `positions` hands out.
            if (added) around.emplace_back();
            around[number].push_back(std::uint32_t(t));
        }
    }
    const double cosCrease = std::cos(smoothCreaseDegrees * M_PI / 180);
    Part smooth{part.name, part.color, {}, {}, {}, {}};
    VertexIndex vertices(smooth);
    for (size_t t = 0; t < triangles; ++t) {
        const double faceLength = std::sqrt(dot(faces[t], faces[t]));
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = part.indices[3 * t + k];
            const Position p = positionOf(part, v);
            Vector sum = {0, 0, 0};
            for (std::uint32_t other : around[std::uint32_t(positions.find(p))]) {
                const double otherLength = std::sqrt(dot(faces[other], faces[other]));
                // With lengths multiplied in rather than divided out, a triangle of no area causes
                // no division by zero. The cosine of 60 degrees is 0.5: a neighbour at 45 degrees
                // (0.71) is summed, one at 89 (0.02) is left out.
                if (dot(faces[t], faces[other]) < cosCrease * faceLength * otherLength) continue;
                // Unnormalised face vectors make larger triangles weigh more.
                for (int i = 0; i < 3; ++i) sum[i] += faces[other][i];
            }
            const std::array<float, 3> n = unitNormal(sum[0], sum[1], sum[2]);
            const float* uv = part.uvs.empty() ? nullptr : &part.uvs[2 * v];
            smooth.indices.push_back(vertices.indexOf(
                {p[0], p[1], p[2], n[0], n[1], n[2], uv ? uv[0] : 0.0f, uv ? uv[1] : 0.0f}));
        }
    }
    // The zeros passed above only filled the vertex key; a part without texture coordinates stays
    // without.
    if (part.uvs.empty()) smooth.uvs.clear();
    return smooth;
}

}  // namespace

Mesh smoothNormalsMesh(const Mesh& mesh) {
    Mesh smooth{mesh.seed, mesh.generation, {}, mesh.traits};
    for (const Part& part : mesh.parts) smooth.parts.push_back(smoothPart(part));
    return smooth;
}

}  // namespace zelkrin::internal
