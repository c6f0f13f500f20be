/*
 * Checks toadstool generation from seed to display list. A replay helper draws from the random
 * stream by itself, in the order growing should use, and gives the shape, colour and spots that
 * the grown model must equal exactly. Skipping generations is held to the same stream state as
 * growing them. The fixture tests compile a grown toadstool into lists 7 and 8 through a recorder,
 * parse the recorded calls back into primitives and compare these with facets swept from the
 * replayed profiles. The recorder's state is shared between tests, so it has to be reset before
 * each new recording.
 */
#include "model/generator.h"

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

using namespace zelkrin;
using recorder::Call;

class GenerateModel : public ::testing::Test {
protected:
    // Calls left over from an earlier test would otherwise upset the exact call counts below.
    void SetUp() override { recorder::reset(); }
    // The next toadstool of `random`, compiled into lists 7 and 8.
    static GrownToadstool compileNext(Random& random) {
        // Advances the caller's stream, so a second call with the same `random` gives the next
        // toadstool, not the same one again.
        const GrownToadstool toadstool = growToadstool(random);
        compileToadstool(toadstool, {7, 8});
        return toadstool;
    }
};

// What a seed must give, worked out from the random stream in the generator's order:
// ten shape draws, three colour draws, then per spot its segment tries and its size.
struct ExpectedModel {
    Profile cap;
    Profile stem;
    Rgb color;
    Spot spotSet[spotCount];
    // The number drawn right after the last spot. If growing takes one draw too many or too few,
    // its next number comes from another place in the stream and the comparison shows it.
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
    // Three separate statements fix the order of the draws. Inside one argument list C++ leaves
    // the order of evaluation open, and hue, saturation and value could swap.
    const double h = random.unitRandom();
    const double s = random.unitRandom();
    const double v = random.unitRandom();
    m.color = capColorFromDraws(h, s, v);
    // The normals are needed before the spots can be drawn: how many tries a spot takes depends on
    // the cap's shape, so the length of the stream per toadstool varies with the seed.
    const SegmentNormals normals = segmentNormals(m.cap);
    for (int n = 0; n < spotCount; ++n) {
        // A segment whose normal points down is rejected and drawn again; a vertical component of
        // exactly 0 is accepted. The size is drawn once, after the accepted try.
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
        // Drawn after growing and before the field checks, so it tests the position of the stream
        // and not only the values taken from it.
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
        // The product wraps modulo 2^32 and scatters neighbouring seeds: 0 stays 0, 1 gives
        // 2654435761 and 2 gives 1013904226. The factor is odd, so no two seeds coincide.
        Random grown{seed * 2654435761u};
        // A copy holds its own state, so the two streams start alike and then advance separately.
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
        // Generations count from 1, so the check comes before growing: generation 1 must be the
        // untouched seed, and generation 5 the state after four toadstools.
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
    // Spot n sits at n times 72 degrees. Spot 1 on sample 9, of radius 4, lands near x = 1.236, z
    // = 3.804, while at the apex the radius 0 makes the angle irrelevant. Size draws of 0 and 1
    // give the ends of the radiusSq range, 0.5 and 3.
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
                // Works back from position to segment. The height is compared exactly, but the
                // radius has been through a sine, a cosine and rounding, so it gets a tolerance.
                // If no sample matches, segment stays -1 and the assertion below stops the test
                // before it is used as an index.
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

std::vector<Call> firstCalls(const std::vector<Call>& calls, size_t count) {
    // A list shorter than count is returned whole, so the comparison fails instead of reading past
    // the end.
    return std::vector<Call>(calls.begin(), calls.begin() + std::min(count, calls.size()));
}

TEST_F(GenerateModel, CompilesObjectOneThenObjectTwoWithTheirLightColours) {
    Random random{99};
    const GrownToadstool t = compileNext(random);

    const std::set<std::string> allowed = {"glNewList",   "glEndList",  "glLightfv",
                                           "glBegin",     "glEnd",      "glNormal3fv",
                                           "glVertex3fv", "glNormal3d", "glVertex3d"};
    // Anything else that reaches the recorder, such as a matrix or enable call, fails here.
    for (const Call& call : recorder::calls()) EXPECT_TRUE(allowed.count(call.name)) << call;

    const std::vector<Call> newLists = recorder::callsNamed("glNewList");
    ASSERT_EQ(newLists.size(), 2u);
    EXPECT_EQ(newLists[0], (Call{"glNewList", {7, GL_COMPILE}}));
    EXPECT_EQ(newLists[1], (Call{"glNewList", {8, GL_COMPILE}}));
    EXPECT_EQ(recorder::callsNamed("glEndList").size(), 2u);
    // Nothing may be issued before the first list opens or after the second closes, since it would
    // run at once instead of being stored.
    EXPECT_EQ(recorder::calls().front().name, "glNewList");
    EXPECT_EQ(recorder::calls().back().name, "glEndList");

    // Widening float to double is exact, so the colours can be compared for equality.
    const double c[3] = {t.capColor.red, t.capColor.green, t.capColor.blue};
    const std::vector<Call> object1Lights = {
        {"glLightfv", {GL_LIGHT0, GL_AMBIENT, 0.5, 0.5, 0.5, 1}},
        {"glLightfv", {GL_LIGHT0, GL_DIFFUSE, c[0], c[1], c[2], 1}},
        {"glLightfv", {GL_LIGHT0, GL_SPECULAR, 1, 1, 1, 1}},
    };
    const std::vector<Call> object2Lights = {
        {"glLightfv", {GL_LIGHT0, GL_AMBIENT, 0.5, 0.5, 0.5, 1}},
        {"glLightfv", {GL_LIGHT0, GL_DIFFUSE, 1, 1, 1, 1}},
        {"glLightfv", {GL_LIGHT0, GL_SPECULAR, 1, 1, 1, 1}},
    };
    // The lights must lead each list, because geometry is lit with the values current when it is
    // drawn. The total of six below rules out further light changes later on.
    EXPECT_EQ(firstCalls(recorder::listContents(7), 3), object1Lights);
    EXPECT_EQ(firstCalls(recorder::listContents(8), 3), object2Lights);
    EXPECT_EQ(recorder::callsNamed("glLightfv").size(), 6u);
}

TEST_F(GenerateModel, StemIsSixtyFourQuadPrimitivesInDoublePrecision) {
    const ExpectedModel m = replayStream(5);
    Random random{5};
    compileNext(random);
    std::string error;
    const auto list2 = primitives::parse(recorder::listContents(8), &error);
    ASSERT_EQ(error, "");
    // Guards the iterator arithmetic below. The stem is the tail of list 8, behind the spot
    // pieces.
    ASSERT_GE(list2.size(), 64u);
    const std::vector<primitives::Primitive> stem(list2.end() - 64, list2.end());

    const SegmentNormals normals = segmentNormals(m.stem);
    for (int sector = 0; sector < sectorCount; ++sector) {
        const primitives::Primitive& p = stem[sector];
        ASSERT_EQ(p.mode, static_cast<GLenum>(GL_QUADS));
        ASSERT_EQ(p.vertices.size(), 4u * segmentCount);
        ASSERT_EQ(p.normalCount, segmentCount);
        const auto facet =
            sweptFacet<double>(m.stem, normals, sectorAngles()[sector], segmentCount - 1);
        for (int corner = 0; corner < 4; ++corner) {
            for (int k = 0; k < 3; ++k) {
                // Only the last segment is compared, vertices 120 to 123 of 124, which are right
                // only if the segments before it were emitted in full.
                EXPECT_EQ(p.vertices[4 * (segmentCount - 1) + corner][k],
                          facet.corners[3 * corner + k]);
            }
        }
    }
    // Where the cap's outline ends, the stem's begins: (1, -0.7) at angle 0.
    EXPECT_EQ(stem[0].vertices[0], (primitives::Vec3{1.0, double(-0.7f), 0.0}));
}

// Sum of the areas of every triangle, with the stem's 64 primitives left out for list 8.
double capArea(const std::vector<primitives::Primitive>& list, size_t skipAtEnd) {
    double area = 0;
    // Adding on the left avoids unsigned wrap-around: with 10 primitives and 64 to skip, the loop
    // does not run and the area is 0.
    for (size_t i = 0; i + skipAtEnd < list.size(); ++i) {
        EXPECT_TRUE(primitives::isComplete(list[i]));
        for (const auto& t : primitives::triangles(list[i])) {
            const auto n = primitives::cross(primitives::sub(t.b, t.a), primitives::sub(t.c, t.a));
            // The cross product's length is twice the triangle's area.
            area += std::sqrt(primitives::dot(n, n)) / 2;
        }
    }
    return area;
}

TEST_F(GenerateModel, BothPassesTogetherCoverTheWholeCap) {
    for (std::uint32_t seed : {3u, 77u, 2026u}) {
        SCOPED_TRACE(seed);
        recorder::reset();
        const ExpectedModel m = replayStream(seed);
        Random random{seed};
        compileNext(random);
        std::string error;
        const auto list1 = primitives::parse(recorder::listContents(7), &error);
        const auto list2 = primitives::parse(recorder::listContents(8), &error);
        ASSERT_EQ(error, "");
        // One pass draws at most one primitive per facet, 1984 in all.
        EXPECT_LE(list1.size(), 64u * 31u);
        EXPECT_GT(list2.size(), 64u) << "the spots draw nothing";

        const SegmentNormals normals = segmentNormals(m.cap);
        double facetsArea = 0;
        for (int sector = 0; sector < sectorCount; ++sector) {
            for (int segment = 0; segment < segmentCount; ++segment) {
                const auto f = sweptFacet<float>(m.cap, normals, sectorAngles()[sector], segment);
                primitives::Primitive quad;
                quad.mode = GL_QUADS;
                for (int c = 0; c < 4; ++c) {
                    quad.vertices.push_back(
                        {f.corners[3 * c], f.corners[3 * c + 1], f.corners[3 * c + 2]});
                }
                // The uncut quad goes through the same area function as the pieces, so both sides
                // are measured alike.
                facetsArea += capArea({quad}, 0);
            }
        }
        // The stem is left out because its primitives carry one normal per segment, not one in
        // all.
        for (size_t i = 0; i + 64 < list2.size(); ++i) EXPECT_EQ(list2[i].normalCount, 1);
        for (const auto& piece : list1) EXPECT_EQ(piece.normalCount, 1);
        const double pieces = capArea(list1, 0) + capArea(list2, 64);
        EXPECT_NEAR(pieces, facetsArea, 1e-4 * facetsArea);
        // The sum alone would also hold if the first pass drew the whole cap, so the spots must
        // take a share of their own.
        EXPECT_GT(capArea(list2, 64), 0.01 * facetsArea) << "spots cover too little";
    }
}

TEST_F(GenerateModel, ASecondToadstoolContinuesTheStreamAndReplacesBothLists) {
    Random random{31337};
    const GrownToadstool first = compileNext(random);
    const std::vector<Call> firstList1 = recorder::listContents(7);

    recorder::reset();
    const GrownToadstool second = compileNext(random);
    const std::vector<Call> secondList1 = recorder::listContents(7);
    const std::vector<Call> secondList2 = recorder::listContents(8);
    EXPECT_NE(secondList1, firstList1);
    EXPECT_FALSE(first.capColor.red == second.capColor.red &&
                 first.capColor.green == second.capColor.green &&
                 first.capColor.blue == second.capColor.blue);

    // The second model is the one the stream gives after the first, and it is compiled
    // into the same two names from scratch.
    Random again{31337};
    // This time no reset separates the two compilations: four lists are opened, yet the contents
    // must be those of the second toadstool alone.
    recorder::reset();
    compileNext(again);
    compileNext(again);
    EXPECT_EQ(recorder::listContents(7), secondList1);
    EXPECT_EQ(recorder::listContents(8), secondList2);
    EXPECT_EQ(recorder::callsNamed("glNewList").size(), 4u);
}

}  // namespace
