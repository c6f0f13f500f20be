// The model files and the viewer's lists, the two consumers of one sweep: the mesh holds
// the lists' geometry vertex for vertex, but where the stem's profile runs up inside the
// cap and the mesh ends both where they cross. The exporter is the one layer that sees both.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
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

// The corners of each triangle, as a set of triangles.
std::set<std::array<Corner, 3>> triangleSet(const std::vector<Corner>& corners) {
    std::set<std::array<Corner, 3>> triangles;
    for (size_t c = 0; c + 2 < corners.size(); c += 3) {
        triangles.insert({corners[c], corners[c + 1], corners[c + 2]});
    }
    return triangles;
}

// Where the stem's profile does not run up inside the cap, the mesh is the lists' geometry
// vertex for vertex; where it does (seed 1's 37th generation, seed 1137122202's first), it
// is without the lists' facets past the crossing, the facets that it cuts shortened, and
// with samples added to make up for them: every triangle of the mesh whose corners are all
// the lists' is one of the lists'.
TEST(ToadstoolMesh, IsTheGeometryOfTheDisplayListsVertexForVertex) {
    const struct {
        std::uint32_t seed;
        int generation;
        bool crossing;
    } cases[] = {{1797933600u, 1, false},
                 {1797933600u, 2, false},
                 {1u, 37, true},
                 {4294967295u, 5, false},
                 {1137122202u, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " generation " +
                     std::to_string(c.generation));
        recorder::reset();
        compileToadstool(toadstoolOf(c.seed, c.generation), {7, 8});
        const auto list1 = recordedPrimitives(recorder::listContents(7));
        const auto list2 = recordedPrimitives(recorder::listContents(8));
        const size_t stemStart = list2.size() - sectorCount;
        const std::vector<Corner> lists[3] = {drawnCorners(list1, 0, list1.size()),
                                              drawnCorners(list2, 0, stemStart),
                                              drawnCorners(list2, stemStart, list2.size())};
        std::set<Position> listed;
        for (const auto& corners : lists) {
            for (const Corner& k : corners) listed.insert({k[0], k[1], k[2]});
        }

        const Mesh mesh = toadstoolMesh(c.seed, c.generation, 1.0);
        float top = -HUGE_VALF;
        for (size_t i = 1; i < mesh.parts[2].positions.size(); i += 3) {
            top = std::max(top, mesh.parts[2].positions[i]);
        }
        ASSERT_EQ(top != -0.7f, c.crossing);
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(mesh.parts[p].name);
            const std::vector<Corner> corners = meshCorners(mesh.parts[p]);
            if (!c.crossing) {
                EXPECT_EQ(corners, lists[p]);
                continue;
            }
            const std::set<std::array<Corner, 3>> drawn = triangleSet(lists[p]);
            size_t same = 0;
            for (const auto& t : triangleSet(corners)) {
                const auto isListed = [&](const Corner& k) {
                    return listed.count({k[0], k[1], k[2]}) != 0;
                };
                if (!isListed(t[0]) || !isListed(t[1]) || !isListed(t[2])) continue;
                EXPECT_EQ(drawn.count(t), 1u);
                ++same;
            }
            // The cap and the stem lose facets past the crossing.
            if (p != 1) {
                EXPECT_LT(same, drawn.size());
            }
        }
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
