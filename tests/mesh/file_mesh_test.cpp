// The mesh as the model files hold it: welded within a few float steps, turned to the front.
#include "mesh/file_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "meshes.h"

namespace {

using namespace zelkrin::internal;

const Part* parts(const Mesh& mesh, int i) {
    const Part* all[] = {&mesh.parts[0], &mesh.parts[1], &mesh.parts[2]};
    return all[i];
}

double largestCoordinate(const Mesh& mesh) {
    double largest = 0;
    for (int i = 0; i < 3; ++i) {
        for (float c : parts(mesh, i)->positions) largest = std::max(largest, std::fabs(double(c)));
    }
    return largest;
}

// Every welded triangle is a triangle of the swept mesh with its corners moved by at most
// the tolerance, in the same order, with the same normals; none is added.
TEST(WeldedMesh, MovesCornersByAtMostTheToleranceAndAddsNothing) {
    const struct {
        std::uint32_t seed;
        int generation;
        double scale;
    } cases[] = {{1797933600u, 1, 1.0}, {3u, 12, 250.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const Mesh swept = toadstoolMesh(c.seed, c.generation, c.scale);
        const Mesh welded = weldedMesh(swept);
        const double tolerance = weldTolerance * largestCoordinate(swept);
        for (int i = 0; i < 3; ++i) {
            const Part& a = *parts(swept, i);
            const Part& b = *parts(welded, i);
            SCOPED_TRACE(a.name);
            ASSERT_LE(triangleCount(b), triangleCount(a));
            size_t t = 0;  // the swept triangle that welded triangle u comes from
            for (size_t u = 0; u < triangleCount(b); ++u, ++t) {
                const auto matches = [&](size_t from) {
                    for (int k = 0; k < 3; ++k) {
                        const std::uint32_t ia = a.indices[3 * from + k];
                        const std::uint32_t ib = b.indices[3 * u + k];
                        for (int d = 0; d < 3; ++d) {
                            if (std::fabs(double(a.positions[3 * ia + d]) -
                                          b.positions[3 * ib + d]) > tolerance ||
                                a.normals[3 * ia + d] != b.normals[3 * ib + d]) {
                                return false;
                            }
                        }
                    }
                    return true;
                };
                while (t < triangleCount(a) && !matches(t)) ++t;
                ASSERT_LT(t, triangleCount(a)) << "welded triangle " << u << " has no source";
            }
        }
    }
}

TEST(TurnedToFront, NegatesXAndZOfPositionsAndNormalsExactly) {
    const Mesh mesh = toadstoolMesh(11, 1, 1.0);
    const Mesh turned = turnedToFront(mesh);
    for (int i = 0; i < 3; ++i) {
        const Part& a = *parts(mesh, i);
        const Part& b = *parts(turned, i);
        ASSERT_EQ(a.indices, b.indices);
        for (size_t k = 0; k < a.positions.size(); ++k) {
            const float sign = k % 3 == 1 ? 1.0f : -1.0f;
            ASSERT_EQ(b.positions[k], sign * a.positions[k]);
            ASSERT_EQ(b.normals[k], sign * a.normals[k]);
            ASSERT_FALSE(std::signbit(b.positions[k]) && b.positions[k] == 0) << "no -0";
        }
    }
}

// Screen x, screen y and depth of a point for a camera at `eye` looking at the origin with
// +y up, as gluLookAt sets it up: right = forward x up.
std::array<double, 3> seenFrom(const std::array<double, 3>& eye, const float* p) {
    const double length = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
    const std::array<double, 3> forward = {-eye[0] / length, -eye[1] / length, -eye[2] / length};
    const std::array<double, 3> up = {0, 1, 0};
    const std::array<double, 3> right = {forward[1] * up[2] - forward[2] * up[1],
                                         forward[2] * up[0] - forward[0] * up[2],
                                         forward[0] * up[1] - forward[1] * up[0]};
    const double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    const auto dot = [&](const std::array<double, 3>& axis) {
        return d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
    };
    return {dot(right), dot(up), dot(forward)};
}

// The viewer's camera stands at z = -100; a glTF client's front view looks from +z. Every
// point of the turned mesh lies where the viewer's first frame shows it, and as deep.
TEST(TurnedToFront, AClientsFrontViewIsTheViewersFirstFrameMirrorFree) {
    const Mesh mesh = toadstoolMesh(1797933600u, 1, 1.0);
    const Mesh turned = turnedToFront(mesh);
    for (size_t k = 0; k < mesh.parts[0].positions.size(); k += 3) {
        const auto viewer = seenFrom({0, 0, -100}, &mesh.parts[0].positions[k]);
        const auto client = seenFrom({0, 0, 100}, &turned.parts[0].positions[k]);
        for (int d = 0; d < 3; ++d) ASSERT_NEAR(client[d], viewer[d], 1e-9) << "vertex " << k / 3;
    }
}

}  // namespace
