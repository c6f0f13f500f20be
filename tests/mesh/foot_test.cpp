// The flat foot of a print: one closed surface still, standing on a disc at least half as
// wide as the stem, cut at the lowest ring that allows it, over many seeds and details.
#include "mesh/foot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "meshes.h"

namespace {

using namespace zelkrin::internal;

double radiusOf(const Position& p) {
    return std::hypot(double(p[0]), double(p[2]));
}

// The heights of the stem's rings with their radii, from the mesh's own stem.
std::map<float, double> stemRings(const Mesh& mesh) {
    // Rings are keyed by their exact float height, so begin() is the lowest one. A new key starts
    // at radius 0, and the larger radius wins where several vertices share a height.
    std::map<float, double> rings;
    const Part& stem = mesh.parts[2];
    for (std::uint32_t v = 0; v < vertexCount(stem); ++v) {
        const Position p = positionOf(stem, v);
        rings[p[1]] = std::max(rings[p[1]], radiusOf(p));
    }
    return rings;
}

// The ring must be wide enough, and the wall up to the next ring must rise at least footWallRise
// for each unit it widens. The ring needs another above it, so the topmost one must not be passed.
bool standsThere(std::map<float, double>::const_iterator ring, double widest) {
    const auto above = std::next(ring);
    return ring->second >= footDiscShare * widest &&
           (above->second - ring->second) * footWallRise <= double(above->first) - ring->first;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values, index 100 of 200, and the list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST(FlatFoot, StandsOnADiscOfHalfTheStemCutAtTheLowestRingThatAllowsIt) {
    std::vector<double> heights, shares;
    for (std::uint32_t n = 0; n < 200; ++n) {
        // The product wraps modulo 2^32, and because the factor is odd no two n give the same
        // seed: 0, 2654435761, 1013904226 and so on.
        const std::uint32_t seed = n * 2654435761u;
        for (int detail : n < 5 ? std::vector<int>{8, 16, 64, 128, 300} : std::vector<int>{64}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " detail " + std::to_string(detail));
            const Mesh round = fileMeshOf(seed, 1, 1.0, detail);
            const Mesh flat = flatFootMesh(round);
            ASSERT_EQ(unmatchedEdges(flat), 0u);
            const FootCut cut = footCutOf(round);
            ASSERT_GT(cut.height, 0);
            EXPECT_GE(cut.discRadius, footDiscShare * cut.stemRadius);

            // Nothing stands below the cut ring, and what stands on it is the disc.
            const auto rings = stemRings(round);
            // Added in double and rounded to float once, since find() below needs the very float
            // that is a key of the map.
            const float ringHeight = float(double(rings.begin()->first) + cut.height);
            const auto ring = rings.find(ringHeight);
            ASSERT_NE(ring, rings.end());
            EXPECT_EQ(ring->second, cut.discRadius);
            for (const Part& part : flat.parts) {
                for (std::uint32_t v = 0; v < vertexCount(part); ++v) {
                    ASSERT_GE(part.positions[3 * v + 1], ringHeight) << part.name;
                }
            }
            EXPECT_TRUE(standsThere(ring, cut.stemRadius));
            // Each ring below the cut has to fail the same test, which is what makes the cut the
            // lowest possible.
            for (auto lower = rings.begin(); lower != ring; ++lower) {
                EXPECT_FALSE(standsThere(lower, cut.stemRadius)) << lower->first;
            }
            // Detail 64 is run for every n, so the printed figures hold one value per seed.
            if (detail == 64) {
                heights.push_back(cut.height);
                shares.push_back(cut.discRadius / cut.stemRadius);
            }
        }
    }
    std::printf(
        "over 200 seeds at scale 1 and detail 64: the cut %.3f to %.3f high (median %.3f) "
        "of 10, the disc %.2f to %.2f of the stem's widest diameter (median %.2f)\n",
        *std::min_element(heights.begin(), heights.end()),
        *std::max_element(heights.begin(), heights.end()), median(heights),
        *std::min_element(shares.begin(), shares.end()),
        *std::max_element(shares.begin(), shares.end()), median(shares));
}

TEST(FlatFoot, AMeshWithoutAStemIsNotCut) {
    Mesh mesh = fileMeshOf(7, 1, 1.0, 16);
    mesh.parts.pop_back();
    // A height of 0 means there is no cut, and the mesh must then come back equal to its input.
    EXPECT_EQ(footCutOf(mesh).height, 0);
    EXPECT_EQ(flatFootMesh(mesh), mesh);
}

}  // namespace
