#include "model/toadstool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "model/color.h"
#include "model/profile.h"
#include "model/random.h"
#include "model/spots.h"
#include "model/sweep.h"
#include "model/toadstool.h"
#include "primitives.h"
#include "recorder.h"

namespace {

using namespace zelkrin::internal;
using recorder::Call;

// What a seed must give, worked out from the random stream in the generator's order:
// ten shape draws, three colour draws, then per spot its segment tries and its size.
struct ExpectedModel {
    Profile cap;
    Profile stem;
    Rgb color;
    Spot spotSet[spotCount];
    int firstUnusedRand;
};

ExpectedModel replayStream(std::uint32_t seed) {
    ExpectedModel m;
    Random random{seed};
    double draws[shapeDrawCount];
    for (double& d : draws) d = random.unitRandom();
    const ShapeControls shape = shapeFromDraws(draws);
    sampleProfile(shape.cap.radius, shape.cap.height, m.cap.radius, m.cap.height);
    sampleProfile(shape.stem.radius, shape.stem.height, m.stem.radius, m.stem.height);
    const double h = random.unitRandom();
    const double s = random.unitRandom();
    const double v = random.unitRandom();
    m.color = capColorFromDraws(h, s, v);
    const SegmentNormals normals = segmentNormals(m.cap);
    for (int n = 0; n < spotCount; ++n) {
        int k = random.rand() % 31;
        while (normals.vertical[k] < 0) k = random.rand() % 31;
        m.spotSet[n] = placeSpot(n, m.cap, k, random.unitRandom());
    }
    m.firstUnusedRand = random.rand();
    return m;
}

TEST(GrowToadstool, FollowsTheRandomStreamInOrder) {
    for (std::uint32_t seed : {1u, 1766368000u, 424242u}) {
        SCOPED_TRACE(seed);
        const ExpectedModel expected = replayStream(seed);
        Random random{seed};
        const GrownToadstool t = growToadstool(random);
        EXPECT_EQ(random.rand(), expected.firstUnusedRand);
        EXPECT_EQ(t.capColor.red, expected.color.red);
        EXPECT_EQ(t.capColor.green, expected.color.green);
        EXPECT_EQ(t.capColor.blue, expected.color.blue);
        for (int i = 0; i < sampleCount; ++i) {
            EXPECT_EQ(t.outline.cap.radius[i], expected.cap.radius[i]);
            EXPECT_EQ(t.outline.stem.height[i], expected.stem.height[i]);
        }
        for (int n = 0; n < spotCount; ++n) {
            EXPECT_EQ(t.spots[n].x, expected.spotSet[n].x);
            EXPECT_EQ(t.spots[n].y, expected.spotSet[n].y);
            EXPECT_EQ(t.spots[n].z, expected.spotSet[n].z);
            EXPECT_EQ(t.spots[n].radiusSq, expected.spotSet[n].radiusSq);
        }
    }
}

// Skipping takes exactly the draws that growing takes, for every seed tried: the stream
// is in the same state after either, generation after generation.
TEST(SkipToadstool, LeavesTheStreamWhereGrowingLeavesIt) {
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        Random grown{seed * 2654435761u};
        Random skipped = grown;
        for (int generation = 0; generation < 3; ++generation) {
            growToadstool(grown);
            skipToadstool(skipped);
            ASSERT_EQ(skipped.state, grown.state)
                << "seed " << seed << " generation " << generation;
        }
    }
}

TEST(SkipToGeneration, GivesTheStreamBeforeGenerationN) {
    Random random{1797933600u};
    for (int generation = 1; generation <= 40; ++generation) {
        ASSERT_EQ(skipToGeneration(1797933600u, generation).state, random.state) << generation;
        growToadstool(random);
    }
    const GrownToadstool fifth = toadstoolOf(1797933600u, 5);
    Random fromFifth = skipToGeneration(1797933600u, 5);
    EXPECT_EQ(growToadstool(fromFifth).spots[2].x, fifth.spots[2].x);
}

TEST(PlaceSpot, TurnsTheCapSampleToTheSpotsAngle) {
    Profile cap{};
    cap.radius[0] = 0;
    cap.height[0] = 5;
    cap.radius[9] = 4;
    cap.height[9] = 2.5f;
    for (int n = 0; n < spotCount; ++n) {
        const Spot apex = placeSpot(n, cap, 0, 0.0);
        EXPECT_EQ(apex.x, 0.0f);
        EXPECT_EQ(apex.y, 5.0f);
        EXPECT_EQ(std::fabs(apex.z), 0.0f);
        EXPECT_EQ(apex.radiusSq, 0.5f);

        const Spot ring = placeSpot(n, cap, 9, 1.0);
        EXPECT_FLOAT_EQ(ring.x, static_cast<float>(4 * std::cos(n * 0.4 * M_PI)));
        EXPECT_EQ(ring.y, 2.5f);
        EXPECT_FLOAT_EQ(ring.z, static_cast<float>(4 * std::sin(n * 0.4 * M_PI)));
        EXPECT_EQ(ring.radiusSq, 3.0f);
    }
}

TEST(GrowToadstool, SpotsSitOnUpwardCapSegmentsOnly) {
    for (std::uint32_t seed = 100; seed < 400; ++seed) {
        const ExpectedModel m = replayStream(seed);
        const SegmentNormals normals = segmentNormals(m.cap);
        Random random{seed};
        const Spots spots = growToadstool(random).spots;
        for (int n = 0; n < spotCount; ++n) {
            int segment = -1;
            for (int k = 0; k < segmentCount; ++k) {
                if (m.cap.height[k] == spots[n].y &&
                    std::fabs(std::hypot(spots[n].x, spots[n].z) - m.cap.radius[k]) < 1e-5) {
                    segment = k;
                }
            }
            ASSERT_GE(segment, 0) << "seed " << seed << " spot " << n;
            EXPECT_TRUE(facesUpward(normals, segment)) << "seed " << seed << " spot " << n;
            EXPECT_GE(spots[n].radiusSq, 0.5f);
            EXPECT_LE(spots[n].radiusSq, 3.0f);
        }
    }
}

}  // namespace
