// The model files and the viewer's lists, the two consumers of one sweep: the mesh holds
// the lists' geometry vertex for vertex. The exporter is the one layer that sees both.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gl_primitives.h"
#include "mesh/mesh.h"
#include "meshes.h"
#include "model/sweep.h"
#include "recorder.h"
#include "scene/display_lists.h"

namespace {

using namespace zelkrin::internal;

// One recorded primitive, each vertex with the normal given last before it.
struct Recorded {
    Primitive mode;
    std::vector<std::array<double, 6>> vertices;
};

std::vector<Recorded> recordedPrimitives(const std::vector<recorder::Call>& list) {
    std::vector<Recorded> result;
    std::array<double, 3> normal{};
    for (const recorder::Call& call : list) {
        const auto& a = call.args;
        if (call.name == "glBegin") {
            std::string error;
            result.push_back({primitives::modeOf(a[0], &error), {}});
            EXPECT_EQ(error, "");
        }
        if (call.name == "glNormal3fv" || call.name == "glNormal3d") normal = {a[0], a[1], a[2]};
        if (call.name == "glVertex3fv" || call.name == "glVertex3d") {
            result.back().vertices.push_back({a[0], a[1], a[2], normal[0], normal[1], normal[2]});
        }
    }
    return result;
}

// Position rounded to float once, unit normal; a triangle of corners.
using Corner = std::array<float, 6>;

Corner corner(const std::array<double, 6>& v) {
    const double length = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
    return {float(v[0]),          float(v[1]),          float(v[2]),
            float(v[3] / length), float(v[4] / length), float(v[5] / length)};
}

bool zeroArea(const Corner& a, const Corner& b, const Corner& c) {
    const primitives::Vec3 pa{a[0], a[1], a[2]}, pb{b[0], b[1], b[2]}, pc{c[0], c[1], c[2]};
    const primitives::Vec3 n = primitives::cross(primitives::sub(pb, pa), primitives::sub(pc, pa));
    return n[0] == 0 && n[1] == 0 && n[2] == 0;
}

// The corners of every triangle OpenGL draws from the primitives, zero-area ones left out;
// the test support's own assembly of primitives, fed vertex numbers.
std::vector<Corner> drawnCorners(const std::vector<Recorded>& prims, size_t from, size_t to) {
    std::vector<Corner> corners;
    for (size_t p = from; p < to; ++p) {
        primitives::Primitive numbered;
        numbered.mode = prims[p].mode;
        for (size_t i = 0; i < prims[p].vertices.size(); ++i)
            numbered.vertices.push_back({double(i), 0, 0});
        for (const primitives::Triangle& t : primitives::triangles(numbered)) {
            const Corner a = corner(prims[p].vertices[size_t(t.a[0])]);
            const Corner b = corner(prims[p].vertices[size_t(t.b[0])]);
            const Corner c = corner(prims[p].vertices[size_t(t.c[0])]);
            if (zeroArea(a, b, c)) continue;
            corners.insert(corners.end(), {a, b, c});
        }
    }
    return corners;
}

std::vector<Corner> meshCorners(const Part& part) {
    std::vector<Corner> corners;
    for (std::uint32_t i : part.indices) {
        corners.push_back({part.positions[3 * i], part.positions[3 * i + 1],
                           part.positions[3 * i + 2], part.normals[3 * i], part.normals[3 * i + 1],
                           part.normals[3 * i + 2]});
    }
    return corners;
}

TEST(ToadstoolMesh, IsTheGeometryOfTheDisplayListsVertexForVertex) {
    const struct {
        std::uint32_t seed;
        int generation;
    } cases[] = {{1797933600u, 1}, {1797933600u, 2}, {1u, 37}, {4294967295u, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " generation " +
                     std::to_string(c.generation));
        recorder::reset();
        compileToadstool(toadstoolOf(c.seed, c.generation), {7, 8});
        const auto list1 = recordedPrimitives(recorder::listContents(7));
        const auto list2 = recordedPrimitives(recorder::listContents(8));
        const size_t stemStart = list2.size() - sectorCount;

        const Mesh mesh = toadstoolMesh(c.seed, c.generation, 1.0);
        EXPECT_EQ(meshCorners(mesh.parts[0]), drawnCorners(list1, 0, list1.size()));
        EXPECT_EQ(meshCorners(mesh.parts[1]), drawnCorners(list2, 0, stemStart));
        EXPECT_EQ(meshCorners(mesh.parts[2]), drawnCorners(list2, stemStart, list2.size()));
        // The cap's colour is the one object 1's list lights it in.
        for (const recorder::Call& call : recorder::listContents(7)) {
            if (call.name != "glLightfv" || call.args[1] != GL_DIFFUSE) continue;
            EXPECT_EQ(mesh.parts[0].color[0], call.args[2]);
            EXPECT_EQ(mesh.parts[0].color[1], call.args[3]);
            EXPECT_EQ(mesh.parts[0].color[2], call.args[4]);
        }
        EXPECT_GT(triangleCount(mesh.parts[1]), 0u);
    }
}

}  // namespace
