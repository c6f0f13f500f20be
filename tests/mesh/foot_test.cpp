// The flat foot of a print: one closed surface still, standing on a disc at least half as
// wide as the stem, cut at the lowest ring that allows it, over many seeds and details.
#include "mesh/foot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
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

// A stem swept from rings (height, radius) over eight sectors, widest 4 at the top.
Mesh stemOfRings(const std::vector<std::array<float, 2>>& rings) {
    Part stem{"stem", {1, 1, 1}, {}, {}, {}, {}};
    const auto corner = [&](size_t ring, int sector) {
        const double angle = sector * M_PI / 4;
        const float r = rings[ring][1];
        const float p[3] = {float(r * std::cos(angle)), rings[ring][0], float(r * std::sin(angle))};
        stem.positions.insert(stem.positions.end(), p, p + 3);
        stem.normals.insert(stem.normals.end(), {0, 1, 0});
        stem.indices.push_back(std::uint32_t(stem.indices.size()));
    };
    for (size_t ring = 0; ring + 1 < rings.size(); ++ring) {
        for (int sector = 0; sector < 8; ++sector) {
            for (const auto& [r, s] : {std::pair<size_t, int>{ring, sector},
                                       {ring + 1, sector + 1},
                                       {ring, sector + 1},
                                       {ring, sector},
                                       {ring + 1, sector},
                                       {ring + 1, sector + 1}}) {
                corner(r, s);
            }
        }
    }
    return {0, 1, {stem}};
}

// The cut ring is the lowest that is at least half as wide as the stem's widest and above
// which the stem rises at least as much as it widens (45 degrees): each ring below it fails
// one of the two, by a margin that a share of 0.4 or of 0.65, or a rise of 0.8 or of 1.43
// a unit, would pass or make it fail.
TEST(FlatFoot, IsCutAtTheLowestRingHalfAsWideAsTheStemUnderAWallOf45Degrees) {
    const Mesh stem = stemOfRings({
        {0.0f, 0.0f},   // the dome's point
        {0.2f, 1.8f},   // 0.45 of the widest, rising 1.25 a unit above
        {0.7f, 2.2f},   // 0.55, rising 0.9 a unit above
        {0.88f, 2.4f},  // 0.6, rising 1.2 a unit above: the cut
        {1.36f, 2.8f},  // 0.7, rising 2 a unit above
        {3.76f, 4.0f},  // the widest
    });
    const FootCut cut = footCutOf(stem);
    EXPECT_FLOAT_EQ(float(cut.height), 0.88f);
    EXPECT_FLOAT_EQ(float(cut.discRadius), 2.4f);
    EXPECT_FLOAT_EQ(float(cut.stemRadius), 4.0f);
    const Mesh footed = flatFootMesh(stem);
    float lowest = HUGE_VALF;
    for (size_t i = 1; i < footed.parts[0].positions.size(); i += 3)
        lowest = std::min(lowest, footed.parts[0].positions[i]);
    EXPECT_EQ(lowest, 0.88f);
}

TEST(FlatFoot, AMeshWithoutAStemIsNotCut) {
    Mesh mesh = fileMeshOf(7, 1, 1.0, 16);
    mesh.parts.pop_back();
    // A height of 0 means there is no cut, and the mesh must then come back equal to its input.
    EXPECT_EQ(footCutOf(mesh).height, 0);
    EXPECT_EQ(flatFootMesh(mesh), mesh);
}

}  // namespace
