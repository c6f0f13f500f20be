/*
 * Checks how drawn primitives become indexed triangle meshes. The first test covers the splitting
 * of a vertex run into index triples on its own. The second feeds a sink begin, normal, vertices
 * and end in that order and reads what has gathered in one part, so each check depends on the
 * primitives drawn before it. The last builds a whole toadstool at two scales and compares the
 * results.
 */
#include "mesh/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh/toadstool_mesh.h"
#include "meshes.h"
#include "model/sweep.h"

namespace {

using namespace zelkrin::internal;
using Triangles = std::vector<std::array<int, 3>>;

TEST(PrimitiveTriangles, EachModeAsOpenGLAssemblesItWindingKept) {
    const struct {
        const char* name;
        Primitive mode;
        int count;
        Triangles expected;
    } cases[] = {
        {"triangles", Primitive::triangles, 6, {{0, 1, 2}, {3, 4, 5}}},
        {"fan of three", Primitive::triangleFan, 3, {{0, 1, 2}}},
        {"fan of five", Primitive::triangleFan, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"quads", Primitive::quads, 8, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}},
        // Quad n of a strip is 2n, 2n+1, 2n+3, 2n+2.
        {"quad strip", Primitive::quadStrip, 6, {{0, 1, 3}, {0, 3, 2}, {2, 3, 5}, {2, 5, 4}}},
        {"too few for a fan", Primitive::triangleFan, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(primitiveTriangles(c.mode, c.count), c.expected);
    }
}

TEST(MeshSink, SharesAPrimitivesVerticesDropsZeroAreaAndNormalisesOnce) {
    Part part;
    MeshSink sink(part, 2.0);
    const float up[3] = {0, 0, 3};
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 1, 0}, d[3] = {0, 1, 0};
    const float uv[2] = {0.25f, 0.75f};
    sink.begin(Primitive::triangleFan);  // a square as a fan, then a triangle with two equal points
    sink.normal(up);
    for (const float* p : {a, b, c, d}) sink.vertex(p, uv);
    sink.end();
    sink.begin(Primitive::triangleFan);
    sink.normal(up);
    for (const float* p : {a, a, c}) sink.vertex(p, uv);
    sink.end();

    // The second fan leaves no indices and no positions: the part still holds just the square's
    // four vertices, scaled by 2.
    EXPECT_EQ(part.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(part.positions, (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}));
    for (size_t i = 0; i < vertexCount(part); ++i) {
        EXPECT_EQ(part.normals[3 * i + 2], 1.0f);
    }
    // A double vertex is scaled in double and rounded to float once.
    sink.begin(Primitive::triangles);
    sink.normal(1.0, 1.0, 0.0);
    sink.vertex(0.1, 0.0, 0.0, uv);
    sink.vertex(0.0, 0.3, 0.0, uv);
    sink.vertex(0.0, 0.0, 0.7, uv);
    sink.end();
    // The square left 4 * 3 = 12 floats, so index 12 is the x of the first double vertex.
    EXPECT_EQ(part.positions[12], float(0.1 * 2.0));
    EXPECT_EQ(part.normals[12], float(1 / std::sqrt(2.0)));
}

TEST(ToadstoolMesh, ScaleMultipliesEveryPosition) {
    const Mesh one = toadstoolMesh(7, 1, 1.0);
    const Mesh half = toadstoolMesh(7, 1, 0.5);
    ASSERT_EQ(half.parts[2].positions.size(), one.parts[2].positions.size());
    for (size_t i = 0; i < one.parts[0].positions.size(); ++i) {
        // Exact equality holds because halving a float of ordinary size changes its exponent and
        // rounds nothing.
        ASSERT_EQ(half.parts[0].positions[i], one.parts[0].positions[i] * 0.5f);
    }
    EXPECT_EQ(half.parts[2].normals, one.parts[2].normals);
}

}  // namespace
