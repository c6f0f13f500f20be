/*
 * Checks that a seed fixes the toadstool grown from it, down to the last bit, and that generations
 * follow one another on a single random stream. Growing advances the Random it is given, so the
 * state left behind is compared along with the shape. Skipping must move the stream just as far,
 * because later generations are reached by skipping over the earlier ones. The remaining tests
 * place spots on a hand-made cap and on grown caps, and check their position, size and the segment
 * under them.
 */
#include "model/toadstool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/color.h"
#include "model/profile.h"
#include "model/random.h"
#include "model/spots.h"

namespace {

using namespace zelkrin::internal;

// The first toadstool of three seeds, as the unchanged viewer grew it: its colour, its
// first and last spot, a cap and a stem sample, and where it leaves the stream. Any change
// to the order of the draws, their count or their arithmetic shows here.
TEST(GrowToadstool, GivesTheKnownToadstoolOfASeed) {
    // The hexadecimal literals write each float exactly, so the comparisons can be EXPECT_EQ with
    // no tolerance: 0x1.04fee2p-1 is one particular float near 0.51, and a result one bit away
    // fails.
    const struct {
        std::uint32_t seed;
        float color[3];
        Spot first, last;
        float capRadius17, stemHeight9;
        std::uint32_t stateAfter;
    } cases[] = {
        {1u,
         {0x1.04fee2p-1, 0x1.65ab28p-1, 0x1.aeebbap-1},
         {0x1.8a2d64p+1, 0x1.91e678p+1, 0x0p+0, 0x1.b32cccp+0},
         {0x1.3ee928p+0, 0x1.130d34p+1, -0x1.eac0d4p+1, 0x1.759d68p-1},
         0x1.36d9f4p+2,
         -0x1.1057d4p+1,
         811474043u},
        {1766368000u,
         {0x1.a8507ap-1, 0x1.8cea88p-1, 0x1.f01204p-2},
         {0x0p+0, 0x1.4p+2, 0x0p+0, 0x1.812048p+0},
         {0x1.83a498p+0, 0x1.07f2c4p+1, -0x1.2a42b6p+2, 0x1.1a4692p-1},
         0x1.5be752p+2,
         -0x1.e47deep+0,
         3356822172u},
        {424242u,
         {0x1.138c06p-2, 0x1.3e02b4p-1, 0x1.50dbfcp-2},
         {0x1.e70646p+0, 0x1.27deacp+2, 0x0p+0, 0x1.6e7b9ep+1},
         {0x1.57fcd2p+0, 0x1.853612p+1, -0x1.08abd6p+2, 0x1.615856p+1},
         0x1.46322ap+2,
         -0x1.3229f8p+1,
         194852910u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        Random random{c.seed};
        const GrownToadstool t = growToadstool(random);
        EXPECT_EQ(random.state, c.stateAfter);
        EXPECT_EQ(t.capColor.red, c.color[0]);
        EXPECT_EQ(t.capColor.green, c.color[1]);
        EXPECT_EQ(t.capColor.blue, c.color[2]);
        // Index 4 is the last spot, since a toadstool grown from a seed alone has five.
        for (const auto& [spot, expected] :
             {std::pair{t.spots[0], c.first}, {t.spots[4], c.last}}) {
            EXPECT_EQ(spot.x, expected.x);
            EXPECT_EQ(spot.y, expected.y);
            EXPECT_EQ(spot.z, expected.z);
            EXPECT_EQ(spot.radiusSq, expected.radiusSq);
        }
        EXPECT_EQ(t.outline.cap.radius[17], c.capRadius17);
        EXPECT_EQ(t.outline.stem.height[9], c.stemHeight9);
    }
}

// Skipping takes exactly the draws that growing takes, for every seed tried: the stream
// is in the same state after either, generation after generation.
TEST(SkipToadstool, LeavesTheStreamWhereGrowingLeavesIt) {
    for (std::uint32_t seed = 0; seed < 3000; ++seed) {
        // The odd multiplier, wrapping modulo 2^32, spreads the small loop numbers over the whole
        // seed range without making two of them equal.
        Random grown{seed * 2654435761u};
        Random skipped = grown;
        // Neither stream is seeded again between generations, so the second and third start from
        // states the earlier ones left.
        for (int generation = 0; generation < 3; ++generation) {
            growToadstool(grown);
            skipToadstool(skipped);
            ASSERT_EQ(skipped.state, grown.state)
                << "seed " << seed << " generation " << generation;
        }
    }
}

// Generations count from 1: at 1 the expected state is that of the freshly seeded stream, and at 5
// the one left after four toadstools. The growing must therefore come after the comparison in the
// loop.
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
    // Spots stand 0.4 pi, or 72 degrees, apart. On the ring of radius 4, spot 1 is at x = 4 cos
    // 72° = 1.236 and z = 4 sin 72° = 3.804, while at the apex the radius 0 leaves every spot on
    // the axis. Draws of 0 and 1 give the ends of the size range, 0.5 and 3.
    for (int n = 0; n < spotCount; ++n) {
        const Spot apex = placeSpot(n, cap, 0, spotSizeFromDraw(0.0));
        EXPECT_EQ(apex.x, 0.0f);
        EXPECT_EQ(apex.y, 5.0f);
        EXPECT_EQ(std::fabs(apex.z), 0.0f);
        EXPECT_EQ(apex.radiusSq, 0.5f);

        const Spot ring = placeSpot(n, cap, 9, spotSizeFromDraw(1.0));
        EXPECT_FLOAT_EQ(ring.x, static_cast<float>(4 * std::cos(n * 0.4 * M_PI)));
        EXPECT_EQ(ring.y, 2.5f);
        EXPECT_FLOAT_EQ(ring.z, static_cast<float>(4 * std::sin(n * 0.4 * M_PI)));
        EXPECT_EQ(ring.radiusSq, 3.0f);
    }
}

TEST(GrowToadstool, SpotsSitOnUpwardCapSegmentsOnly) {
    for (std::uint32_t seed = 100; seed < 400; ++seed) {
        Random random{seed};
        const GrownToadstool t = growToadstool(random);
        const Profile& cap = t.outline.cap;
        const SegmentNormals normals = segmentNormals(cap);
        const Spots& spots = t.spots;
        for (int n = 0; n < spotCount; ++n) {
            // A spot does not record its segment, so it is found again from the position. The
            // height must match a sample exactly, while the distance from the axis has a tolerance
            // because hypot rounds.
            int segment = -1;
            for (int k = 0; k < segmentCount; ++k) {
                if (cap.height[k] == spots[n].y &&
                    std::fabs(std::hypot(spots[n].x, spots[n].z) - cap.radius[k]) < 1e-5) {
                    segment = k;
                }
            }
            // This has to stop the test, as -1 must not go on to facesUpward as an index.
            ASSERT_GE(segment, 0) << "seed " << seed << " spot " << n;
            EXPECT_TRUE(facesUpward(normals, segment)) << "seed " << seed << " spot " << n;
            EXPECT_GE(spots[n].radiusSq, 0.5f);
            EXPECT_LE(spots[n].radiusSq, 3.0f);
        }
    }
}

}  // namespace
