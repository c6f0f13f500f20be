// Smooth normals: the same surface with each corner's normal the mean of the facets around
// it that meet its own within the crease angle.
#include "mesh/smooth_normals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "meshes.h"

namespace {

using namespace zelkrin::internal;

// The cross product of the two edges leaving the first corner, scaled to unit length. Its
// direction follows the winding, so a reversed triangle gives the opposite normal. The triangle
// must have area, or the division is by zero.
std::array<double, 3> faceNormal(const Part& part, size_t t) {
    const Position a = positionOf(part, part.indices[3 * t]);
    const Position b = positionOf(part, part.indices[3 * t + 1]);
    const Position c = positionOf(part, part.indices[3 * t + 2]);
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {n[0] / length, n[1] / length, n[2] / length};
}

// Each triangle's corners as positions and texture coordinates, in order.
std::vector<std::array<float, 5>> corners(const Part& part) {
    // Looking each corner up through the indices makes the result independent of how vertices are
    // shared, so two meshes with different vertex counts can still compare equal.
    std::vector<std::array<float, 5>> all;
    for (std::uint32_t i : part.indices) {
        const float* uv = &part.uvs[2 * i];
        all.push_back({part.positions[3 * i], part.positions[3 * i + 1], part.positions[3 * i + 2],
                       uv[0], uv[1]});
    }
    return all;
}

TEST(SmoothNormals, KeepTheSurfaceAndShareNormalsWithinTheCrease) {
    // Cosine falls as the angle grows, so an angle within the crease has a cosine of at least this
    // value.
    const double cosCrease = std::cos(smoothCreaseDegrees * M_PI / 180);
    for (std::uint32_t n = 0; n < 40; ++n) {
        // The product wraps modulo 2^32, and the odd multiplier keeps the 40 seeds distinct: n = 0
        // gives 17, n = 1 gives 2654435778.
        const std::uint32_t seed = n * 2654435761u + 17;
        for (int detail : {8, 16, 64}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " detail " + std::to_string(detail));
            const Mesh flat = fileMeshOf(seed, 1, 1.0, detail);
            const Mesh smooth = smoothNormalsMesh(flat);
            EXPECT_EQ(unmatchedEdges(smooth), 0u);
            size_t creased = 0;
            for (size_t p = 0; p < flat.parts.size(); ++p) {
                const Part& before = flat.parts[p];
                const Part& after = smooth.parts[p];
                ASSERT_EQ(corners(after), corners(before));
                // Keyed by exact position, so vertices that differ only in texture coordinates
                // fall together, and equal normals among them count once.
                std::map<Position, std::set<std::array<float, 3>>> normalsAt;
                for (size_t t = 0; t < triangleCount(after); ++t) {
                    const auto face = faceNormal(after, t);
                    for (int k = 0; k < 3; ++k) {
                        const std::uint32_t v = after.indices[3 * t + k];
                        const float* nv = &after.normals[3 * v];
                        EXPECT_NEAR(std::hypot(nv[0], nv[1], nv[2]), 1.0, 1e-6);
                        // Both vectors have unit length, so their dot product is the cosine of the
                        // angle between the corner's normal and its own facet.
                        EXPECT_GE(face[0] * nv[0] + face[1] * nv[1] + face[2] * nv[2],
                                  cosCrease - 1e-6);
                        normalsAt[positionOf(after, v)].insert({nv[0], nv[1], nv[2]});
                    }
                }
                // Adds 1 for a position that carries two or more different normals. The sum runs
                // over all parts of the mesh.
                for (const auto& [position, normals] : normalsAt) creased += normals.size() > 1;
                // An empty part has no vertices to share, and 0 < 0 would fail.
                if (vertexCount(before) > 0) {
                    EXPECT_LT(vertexCount(after), vertexCount(before)) << "vertices shared";
                }
            }
            // From detail 16 up every position has one normal in each part; at 8 the rim
            // stays an edge.
            if (detail >= 16) {
                EXPECT_EQ(creased, 0u);
            } else {
                EXPECT_GT(creased, 0u);
            }
        }
    }
}

}  // namespace
