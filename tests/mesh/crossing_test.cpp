// No two triangles of a model file cross: the stem ends where it comes out through the cap's
// underside, at every detail, for any traits, painted or cut, on its round or its flat foot.
// And the check itself, on triangles placed by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "mesh/foot.h"
#include "meshes.h"
#include "model/traits_json.h"
#include "random_traits.h"
#include "self_intersection.h"

namespace {

using namespace zelkrin::internal;

using Corners = std::array<Position, 3>;

// A mesh of one part holding the triangles.
Mesh meshOf(const std::vector<Corners>& triangles) {
    Part part{"part", {1, 1, 1}, {}, {}, {}, {}};
    for (const Corners& t : triangles) {
        for (const Position& p : t) {
            part.positions.insert(part.positions.end(), p.begin(), p.end());
            part.normals.insert(part.normals.end(), {0, 1, 0});
            part.indices.push_back(std::uint32_t(part.indices.size()));
        }
    }
    return {0, 1, {part}};
}

TEST(CrossingCheck, FindsTrianglesThatPassThroughEachOtherAndNoneThatOnlyTouch) {
    const Corners flat = {{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}};
    const struct {
        const char* what;
        Corners other;
        size_t pairs;
    } cases[] = {
        {"through the middle", {{{1, -1, 1}, {1, 1, 1}, {2, 1, 0.5f}}}, 1},
        {"through an edge", {{{2, -1, -1}, {2, 1, -1}, {2, 0, 1}}}, 1},
        {"above it", {{{1, 0.5f, 1}, {2, 0.5f, 1}, {1, 1, 2}}}, 0},
        {"a corner on its face", {{{1, 0, 1}, {1, 1, 1}, {2, 1, 1}}}, 0},
        {"an edge along its face", {{{1, 0, 1}, {2, 0, 1}, {1, 1, 2}}}, 0},
        {"beside it, through its plane", {{{5, -1, 5}, {5, 1, 5}, {6, 1, 5}}}, 0},
        {"in its plane, overlapping", {{{1, 0, 1}, {5, 0, 1}, {1, 0, 5}}}, 1},
        {"in its plane, sharing an edge's line", {{{4, 0, 0}, {0, 0, 4}, {4, 0, 4}}}, 0},
        {"through it, sharing a corner's bits", {{{0, 0, 0}, {2, -1, 1}, {2, 1, 1}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crossingPairs(meshOf({flat, c.other})).size(), c.pairs);
        EXPECT_EQ(crossingPairs(meshOf({c.other, flat})).size(), c.pairs);
    }
}

// A large triangle spans many cells of a grid sized by many small ones: the pair is found
// however far from the large one's first cell the small one crosses it.
TEST(CrossingCheck, FindsACrossingFarAcrossALargeTriangle) {
    std::vector<Corners> triangles = {{{{0, 0, 0}, {100, 0, 0}, {0, 0, 100}}}};
    for (int k = 0; k < 50; ++k) {
        const float x = 1.0f + 1.5f * float(k);
        triangles.push_back({{{x, 1, 0.5f}, {x + 0.5f, 1, 0.5f}, {x, 1.5f, 0.5f}}});
    }
    triangles.push_back({{{60, -0.1f, 30}, {60, 0.1f, 30}, {60.2f, 0.1f, 30}}});
    const std::vector<CrossingPair> pairs = crossingPairs(meshOf(triangles));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].triangleA + pairs[0].triangleB, 51u);
}

// The meshes of the model files that a toadstool's traits give at a detail: cut and painted,
// on the round foot and the flat one, each without a crossing.
void expectNoCrossing(const GrownToadstool& toadstool, std::uint32_t seed, int detail,
                      const std::string& what) {
    for (SpotStyle style : {SpotStyle::cut, SpotStyle::painted}) {
        const Mesh round = modelFileMesh(toadstool, seed, 1, {}, 1.0, detail, Origin::foot, style);
        const bool painted = style == SpotStyle::painted;
        for (const Mesh& mesh : {round, flatFootMesh(round)}) {
            const std::vector<CrossingPair> pairs = crossingPairs(mesh);
            EXPECT_TRUE(pairs.empty())
                << what << " at detail " << detail << (painted ? ", painted: " : ", cut: ")
                << crossingText(mesh, pairs);
        }
    }
}

// The seeds that the users found crossing, and seeds in a row, at
// details from the smallest to the largest.
TEST(Surface, NoTwoTrianglesOfAModelFileCross) {
    for (std::uint32_t seed : {1137122202u, 3142368016u}) {
        for (int detail : {16, 64}) {
            expectNoCrossing(toadstoolOf(seed, 1), seed, detail, "seed " + std::to_string(seed));
        }
    }
    const Mesh finest = modelFileMesh(toadstoolOf(1137122202, 1), 1137122202, 1, {}, 1.0,
                                      zelkrin::largestDetail, Origin::foot);
    EXPECT_EQ(crossingText(finest, crossingPairs(finest)), "no crossing");
    for (std::uint32_t n = 0; n < 40; ++n) {
        const std::uint32_t seed = n * 2654435761u;
        const std::vector<int> details =
            n < 4 ? std::vector<int>{8, 13, 16, 32, 64, 100, 255} : std::vector<int>{8, 16, 64};
        for (int detail : details) {
            expectNoCrossing(toadstoolOf(seed, 1), seed, detail, "seed " + std::to_string(seed));
        }
    }
}

// Random traits, each often at an end of its range, and every one of the ten shape traits'
// 1,024 choices of their ends.
TEST(Surface, AnyTraitsAtTheirRangesEndsMakeNoCrossing) {
    const int details[] = {8, 12, 16, 33, 64, 128};
    std::mt19937 rng(1137);
    for (int round = 0; round < 120; ++round) {
        const int detail = details[round % std::size(details)];
        const std::uint32_t seed = rng();
        const Traits set = randomTraits(rng);
        expectNoCrossing(toadstoolOf(seed, 1, set), seed, detail,
                         "seed " + std::to_string(seed) + " " + traitsJson(set));
    }
    const std::vector<NumberTrait<Traits>>& traits = numberTraits();
    for (int ends = 0; ends < 1 << shapeDrawCount; ++ends) {
        Traits set;
        for (int k = 0; k < shapeDrawCount; ++k) {
            set.*traits[k].member = (ends >> k & 1) != 0 ? traits[k].high : traits[k].low;
        }
        const Mesh mesh = modelFileMesh(toadstoolOf(7, 1, set), 7, 1, set, 1.0, 32, Origin::foot);
        const std::vector<CrossingPair> pairs = crossingPairs(mesh);
        EXPECT_TRUE(pairs.empty()) << traitsJson(set) << ": " << crossingText(mesh, pairs);
    }
}

}  // namespace
