#include "model/clipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clip_facet.h"
#include "model/spots.h"

namespace {

using namespace zelkrin::internal;

// The unit square C0 (0,0), C1 (1,0), C2 (1,1), C3 (0,1), counter-clockwise seen from +z.
const float square[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const float up[3] = {0, 0, 1};

const float twoStepsAboveOne = 1.0f + 0x1p-22f;

struct Expected {
    Primitive mode;
    std::vector<int> vertices;  // empty: the pass draws nothing
};

struct ClipCase {
    const char* name;
    float values[4];
    int edgeMask;
    Expected pass0;
    Expected pass1;
};

const Expected none = {Primitive::triangles, {}};
const Expected whole = {Primitive::quads, {C0, C1, C2, C3}};

const ClipCase clipCases[] = {
    {"far outside", {4, 4, 4, 4}, 0, whole, none},
    {"far from every spot", {9999, 9999, 9999, 9999}, 0, whole, none},
    {"wholly inside", {0.25f, 0.25f, 0.25f, 0.25f}, 0, none, whole},
    {"all exactly on the boundary count as inside", {1, 1, 1, 1}, 0, none, whole},
    {"lone C0",
     {0.25f, 4, 4, 4},
     9,
     {Primitive::triangleFan, {C1, C2, C3, P3, P0}},
     {Primitive::triangleFan, {C0, P0, P3}}},
    {"lone C1",
     {4, 0.25f, 4, 4},
     3,
     {Primitive::triangleFan, {C2, C3, C0, P0, P1}},
     {Primitive::triangleFan, {C1, P1, P0}}},
    {"lone C2",
     {4, 4, 0.25f, 4},
     6,
     {Primitive::triangleFan, {C3, C0, C1, P1, P2}},
     {Primitive::triangleFan, {C2, P2, P1}}},
    {"lone C3",
     {4, 4, 4, 0.25f},
     12,
     {Primitive::triangleFan, {C0, C1, C2, P2, P3}},
     {Primitive::triangleFan, {C3, P3, P2}}},
    {"lone C3 outside: the lone corner is tested, not C0",
     {0.25f, 0.25f, 0.25f, 4},
     12,
     {Primitive::triangleFan, {C3, P3, P2}},
     {Primitive::triangleFan, {C0, C1, C2, P2, P3}}},
    {"edges 0 and 2, C0 inside",
     {0.25f, 4, 4, 0.25f},
     5,
     {Primitive::quads, {C1, C2, P2, P0}},
     {Primitive::quads, {C3, C0, P0, P2}}},
    {"edges 0 and 2, C0 outside",
     {4, 0.25f, 0.25f, 4},
     5,
     {Primitive::quads, {C3, C0, P0, P2}},
     {Primitive::quads, {C1, C2, P2, P0}}},
    {"edges 1 and 3, C0 inside",
     {0.25f, 0.25f, 4, 4},
     10,
     {Primitive::quads, {C2, C3, P3, P1}},
     {Primitive::quads, {C0, C1, P1, P3}}},
    {"edges 1 and 3, C0 outside",
     {4, 4, 0.25f, 0.25f},
     10,
     {Primitive::quads, {C0, C1, P1, P3}},
     {Primitive::quads, {C2, C3, P3, P1}}},
    {"saddle, C0 inside, not split",
     {0.5f, 2, 0.5f, 2},
     15,
     {Primitive::triangles, {C1, P1, P0, C3, P3, P2}},
     {Primitive::quadStrip, {P0, P1, C0, C2, P3, P2}}},
    {"saddle, C0 outside, not split",
     {2, 0.5f, 2, 0.5f},
     15,
     {Primitive::quadStrip, {P0, P1, C0, C2, P3, P2}},
     {Primitive::triangles, {C1, P1, P0, C3, P3, P2}}},
    {"saddle, C0 inside, split",
     {0.5f, 9, 0.5f, 1.5f},
     15,
     {Primitive::quadStrip, {P1, P2, C1, C3, P0, P3}},
     {Primitive::triangles, {C0, P0, P3, C2, P2, P1}}},
    {"saddle, C0 outside, split",
     {1.5f, 0.5f, 9, 0.5f},
     15,
     {Primitive::triangles, {C0, P0, P3, C2, P2, P1}},
     {Primitive::quadStrip, {P1, P2, C1, C3, P0, P3}}},
    // The average is compared strictly: V0 or V3 equal to it does not split.
    {"saddle, V0 equal to the average",
     {2, 0.5f, 5, 0.5f},
     15,
     {Primitive::quadStrip, {P0, P1, C0, C2, P3, P2}},
     {Primitive::triangles, {C1, P1, P0, C3, P3, P2}}},
    {"saddle, V3 equal to the average",
     {0.5f, 5, 0.5f, 2},
     15,
     {Primitive::triangles, {C1, P1, P0, C3, P3, P2}},
     {Primitive::quadStrip, {P0, P1, C0, C2, P3, P2}}},
    // Summed from V3 down to V0, the two tiny values vanish and the average rounds to V3;
    // summed from V0 up, they tip it one float higher and the saddle would split.
    {"saddle whose average depends on the summation order",
     {0x1.d33216p-51f, 0x1.47162ap+3f, 0x1.38aedcp-50f, 0x1.b41d8cp+1f},
     15,
     {Primitive::triangles, {C1, P1, P0, C3, P3, P2}},
     {Primitive::quadStrip, {P0, P1, C0, C2, P3, P2}}},
    // In single precision the sum would round down to V3 + V1 and the saddle not split.
    {"saddle whose average needs double precision",
     {0x1.752bbap-30f, 0x1.d179ap+1f, 0x1.21accep-29f, 0x1.365114p+0f},
     15,
     {Primitive::quadStrip, {P1, P2, C1, C3, P0, P3}},
     {Primitive::triangles, {C0, P0, P3, C2, P2, P1}}},
    {"both crossings on C0",
     {1, 2, 2, 2},
     9,
     {Primitive::triangleFan, {C1, C2, C3, P3, P0}},
     {Primitive::triangleFan, {C0, P0, P3}}},
    {"three edges from values of exactly 1", {2, 0.5f, 1, 1}, 11, whole, none},
    {"rounding puts a crossing on C2", {0.5f, 9999, twoStepsAboveOne, 0.5f}, 7, none, whole},
    {"saddle with every crossing on C0 or C2",
     {1, 0.25f, 1, 0.25f},
     15,
     {Primitive::triangles, {C1, P1, P0, C3, P3, P2}},
     {Primitive::quadStrip, {P0, P1, C0, C2, P3, P2}}},
};

void expectPiece(const FacetPiece& piece, const Expected& expected) {
    ASSERT_EQ(piece.vertexCount, static_cast<int>(expected.vertices.size()));
    if (expected.vertices.empty()) return;
    EXPECT_EQ(piece.mode, expected.mode);
    for (int i = 0; i < piece.vertexCount; ++i) EXPECT_EQ(piece.vertices[i], expected.vertices[i]);
}

TEST(Clipper, EveryCaseOfTheTableInBothPasses) {
    for (const ClipCase& c : clipCases) {
        SCOPED_TRACE(c.name);
        const FacetCrossings crossings = findCrossings(square, c.values);
        EXPECT_EQ(crossings.edgeMask, c.edgeMask);
        {
            SCOPED_TRACE("pass 0");
            expectPiece(choosePiece(crossings.edgeMask, c.values, 0), c.pass0);
        }
        {
            SCOPED_TRACE("pass 1");
            expectPiece(choosePiece(crossings.edgeMask, c.values, 1), c.pass1);
        }
        // Any non-zero pass acts as pass 1.
        expectPiece(choosePiece(crossings.edgeMask, c.values, -3), c.pass1);
    }
}

void expectPoint(const float* p, float x, float y) {
    EXPECT_FLOAT_EQ(p[0], x);
    EXPECT_FLOAT_EQ(p[1], y);
    EXPECT_EQ(p[2], 0.0f);
}

TEST(Clipper, CrossingPointsLieWhereTheInterpolatedFieldReachesOne) {
    const float lone[4] = {0.25f, 4, 4, 4};
    FacetCrossings c = findCrossings(square, lone);
    expectPoint(c.points[0], 0.2f, 0);  // t = 0.2 from C0
    expectPoint(c.points[3], 0, 0.2f);  // t = 0.8 from C3 towards C0

    const float saddle[4] = {0.5f, 2, 0.5f, 2};
    c = findCrossings(square, saddle);
    expectPoint(c.points[0], 1 / 3.0f, 0);
    expectPoint(c.points[1], 1, 2 / 3.0f);
    expectPoint(c.points[2], 2 / 3.0f, 1);
    expectPoint(c.points[3], 0, 1 / 3.0f);

    // A value of exactly 1 at either end puts the crossing on that corner.
    const float onCorner[4] = {1, 2, 2, 2};
    c = findCrossings(square, onCorner);
    expectPoint(c.points[0], 0, 0);
    expectPoint(c.points[3], 0, 0);

    // t just above 1 rounds to 1.0 and lands on the end corner C2.
    const float rounding[4] = {0.5f, 9999, twoStepsAboveOne, 0.5f};
    c = findCrossings(square, rounding);
    expectPoint(c.points[1], 1, 1);
}

TEST(Clipper, CrossingPointIsEndMinusStartTimesRoundedTPlusStart) {
    // Each case separates the rule from one near variant, named, by one float step.
    const struct {
        const char* variant;
        float start, end, a, b, expected;
    } cases[] = {
        {"the unrounded t", -0x1.87ee58p+1f, -0x1.105012p+3f, 0x1.63fea2p+0f, 0x1.ebbc32p-2f,
         -0x1.598ed4p+2f},
        {"single-precision arithmetic", 0x1.209df4p+3f, 0x1.2c5ccp+2f, 0x1.dc23dap-4f,
         0x1.73acd8p+1f, 0x1.e973f6p+2f},
        {"start (1 - t) + end t", 0x1.425bep+25f, 0x1.02f0dcp-39f, 0x1.508e12p+1f, 0x1.fffeap-1f,
         0x1.0ffd84p+8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        const float corners[12] = {c.start, 0, 0, c.end, 0, 0, c.end, 1, 0, c.start, 1, 0};
        const float values[4] = {c.a, c.b, 4, 4};
        const FacetCrossings crossings = findCrossings(corners, values);
        ASSERT_TRUE(crossings.edgeMask & 1);
        EXPECT_EQ(crossings.points[0][0], c.expected);
    }
}

TEST(SpotValue, SmallestScaledSquaredDistanceCappedAt9999) {
    Spots spots(spotCount);
    spots[0] = {0, 0, 0, 4};
    spots[1] = {10, 0, 0, 1};
    spots[2] = {0, 10, 0, 2};
    spots[3] = {0, 0, 10, 0.5f};
    spots[4] = {500, 500, 500, 0.5f};
    const struct {
        float point[3];
        float value;
    } cases[] = {
        {{2, 0, 0}, 1.0f},        // on spot 0's boundary: 4 / 4
        {{9, 0, 0}, 1.0f},        // spot 1: 1 / 1, smaller than spot 0's 81 / 4
        {{0, 12, 0}, 2.0f},       // spot 2: 4 / 2
        {{0, 0, 11}, 2.0f},       // spot 3: 1 / 0.5
        {{1, 1, 1}, 0.75f},       // spot 0: 3 / 4
        {{-400, 0, 0}, 9999.0f},  // every spot scores above 9999
    };
    for (const auto& c : cases) EXPECT_EQ(spotValue(c.point, spots), c.value);
}

TEST(SpotValue, SumsTheSquaresFromZDownToX) {
    // dz^2 + dy^2 + dx^2 in this order rounds to exactly 1, on the boundary and so inside;
    // dx^2 + dy^2 + dz^2 rounds to the float above 1, outside.
    Spots spots(spotCount);
    for (Spot& spot : spots) spot = {1000, 1000, 1000, 1};
    spots[2] = {0x1.57c57ap-10f, 0x1.04af5cp-11f, 0x1.ffffep-1f, 1};
    const float origin[3] = {0, 0, 0};
    EXPECT_EQ(spotValue(origin, spots), 1.0f);
}

class DrawClippedFacet : public ::testing::Test {
protected:
    void SetUp() override {
        for (Spot& spot : spots) spot = {1000, 1000, 1000, 1};
    }
    Spots spots = Spots(spotCount);
};

// One primitive as the sink must receive it: the normal once, as floats, before the first
// vertex, and every vertex as floats.
void expectDrawn(const primitives::RecordingSink& sink, Primitive mode, primitives::Vec3 normal,
                 const std::vector<primitives::Vec3>& vertices) {
    EXPECT_EQ(sink.error, "");
    ASSERT_EQ(sink.primitives.size(), 1u);
    const primitives::Primitive& p = sink.primitives[0];
    EXPECT_EQ(p.mode, mode);
    EXPECT_EQ(p.normalCount, 1);
    EXPECT_TRUE(p.normalBeforeFirstVertex);
    EXPECT_EQ(p.normal, normal);
    EXPECT_EQ(p.vertices, vertices);
    EXPECT_TRUE(sink.floatNormals && sink.floatVertices);
}

TEST_F(DrawClippedFacet, AnUncutFacetIsOneQuadForPassZeroAndNothingForPassOne) {
    expectDrawn(clippedFacet(square, up, 0, spots), Primitive::quads, {0, 0, 1},
                {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const primitives::RecordingSink nothing = clippedFacet(square, up, 1, spots);
    EXPECT_TRUE(nothing.primitives.empty());
    EXPECT_EQ(nothing.error, "");
}

TEST_F(DrawClippedFacet, ASpotOnACornerCutsItOffInOnePrimitivePerPass) {
    // Spot centred on C0 with radiusSq 0.25: values (0, 4, 8, 4), crossings at t = 1/4, 3/4.
    spots[2] = {0, 0, 0, 0.25f};
    const float normal[3] = {0.5f, -2, 7};
    expectDrawn(clippedFacet(square, normal, 1, spots), Primitive::triangleFan, {0.5, -2, 7},
                {{0, 0, 0}, {0.25, 0, 0}, {0, 0.25, 0}});
    expectDrawn(clippedFacet(square, normal, 0, spots), Primitive::triangleFan, {0.5, -2, 7},
                {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0.25, 0}, {0.25, 0, 0}});
}

}  // namespace
