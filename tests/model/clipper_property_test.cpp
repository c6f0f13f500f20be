// Properties of the clipper over many random facets and spot sets: the two passes cover
// each facet exactly once, every primitive is complete, and every piece keeps the winding.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "clip_facet.h"
#include "model/clipper.h"
#include "model/spots.h"
#include "primitives.h"

namespace {

using namespace zelkrin::internal;
using primitives::Primitive;
using primitives::Triangle;
using primitives::Vec3;

const Vec3 up = {0, 0, 1};

// A convex quadrilateral in the plane z = 0, counter-clockwise seen from +z: four points
// at increasing angles on a circle, stretched by an affine map that keeps orientation.
// Sometimes C1 repeats C0, as at the cap's apex.
void randomConvexFacet(std::mt19937& rng, float corners[12]) {
    std::uniform_real_distribution<double> jitter(-0.6, 0.6);
    std::uniform_real_distribution<double> scale(0.5, 3.0);
    std::uniform_real_distribution<double> shear(-1.0, 1.0);
    // The determinant a * d - b * c stays positive: a * d is at least 0.25 and b * c at most 0.2
    // in size. The map therefore never mirrors or flattens the facet.
    const double a = scale(rng), d = scale(rng), b = shear(rng), c = 0.2 * shear(rng);
    for (int i = 0; i < 4; ++i) {
        // The jitter moves a corner by at most 0.42 of a quarter turn, so corner 0 lies between
        // 7.2 and 82.8 degrees and corner 1 starts at 97.2. The corners can't swap order.
        const double angle = (i + 0.5 + 0.7 * jitter(rng)) * M_PI / 2;
        const double x = std::cos(angle);
        const double y = std::sin(angle);
        corners[3 * i] = static_cast<float>(a * x + b * y);
        corners[3 * i + 1] = static_cast<float>(c * x + d * y);
        corners[3 * i + 2] = 0.0f;
    }
    if (rng() % 8 == 0) {
        for (int k = 0; k < 3; ++k) corners[3 + k] = corners[k];
    }
}

std::vector<Primitive> drawPass(const float corners[12], const float normal[3], int pass,
                                const Spots& spots) {
    const primitives::RecordingSink sink = clippedFacet(corners, normal, pass, spots);
    EXPECT_EQ(sink.error, "");
    return sink.primitives;
}

// Tests the point against each edge of a counter-clockwise triangle, where a negative side means
// outside. nearEdge is set but never cleared here, so one flag can gather the answer over many
// triangles. A triangle with a zero-length edge covers nothing.
bool insideTriangle(const Triangle& t, double x, double y, double margin, bool* nearEdge) {
    const Vec3 p = {x, y, 0};
    const Vec3* v[3] = {&t.a, &t.b, &t.c};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const Vec3 edge = primitives::sub(*v[(i + 1) % 3], *v[i]);
        const double length = std::hypot(edge[0], edge[1]);
        if (length == 0) return false;
        const double side = primitives::dot(primitives::cross(edge, primitives::sub(p, *v[i])), up);
        // Dividing by the edge's length turns the cross product into a distance from the edge's
        // line. The line runs on past the edge's ends, so some points farther off are flagged too.
        if (std::fabs(side / length) < margin) *nearEdge = true;
        if (side < 0) inside = false;
    }
    return inside;
}

// Gathers the triangles of both passes and judges them together. A failed ASSERT leaves only this
// function, so the caller has to ask for fatal failures itself.
void checkFacet(std::mt19937& rng, const float corners[12], const Spots& spots) {
    const float normal[3] = {0, 0, 1};
    std::vector<Triangle> all;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Primitive& p : drawPass(corners, normal, pass, spots)) {
            ASSERT_TRUE(primitives::isComplete(p));
            ASSERT_EQ(p.normalCount, 1);
            ASSERT_TRUE(p.normalBeforeFirstVertex);
            EXPECT_EQ(p.normal, (Vec3{0, 0, 1}));
            for (const Triangle& t : primitives::triangles(p)) {
                EXPECT_GE(primitives::signedArea2(t, up), -1e-5) << "piece turned over";
                all.push_back(t);
            }
        }
    }
    ASSERT_LE(all.size(), 6u) << "more pieces than one primitive per pass";

    // Areas add up to the facet's.
    double facetArea2 = 0;
    // The shoelace sum gives twice the signed area, positive for counter-clockwise corners. A
    // repeated corner adds a zero term, so the triangular facets need no special case.
    for (int i = 0; i < 4; ++i) {
        const float* a = &corners[3 * i];
        const float* b = &corners[3 * ((i + 1) % 4)];
        facetArea2 += double(a[0]) * b[1] - double(a[1]) * b[0];
    }
    double piecesArea2 = 0;
    for (const Triangle& t : all) piecesArea2 += primitives::signedArea2(t, up);
    EXPECT_NEAR(piecesArea2, facetArea2, 1e-4 * facetArea2);

    // Points inside the facet lie in exactly one piece (points too close to a cut are skipped).
    std::uniform_real_distribution<double> weight(0.0, 1.0);
    // Equal areas alone could hide a gap offset by an overlap, so sampled points are also counted
    // piece by piece.
    for (int sample = 0; sample < 40; ++sample) {
        double w[4];
        double total = 0;
        for (double& x : w) {
            // The small offset keeps each weight above zero, so the weighted mean of the corners
            // falls inside the facet and off its boundary.
            x = weight(rng) + 1e-3;
            total += x;
        }
        double x = 0, y = 0;
        for (int i = 0; i < 4; ++i) {
            x += w[i] / total * corners[3 * i];
            y += w[i] / total * corners[3 * i + 1];
        }
        int covering = 0;
        bool nearEdge = false;
        for (const Triangle& t : all) covering += insideTriangle(t, x, y, 1e-5, &nearEdge) ? 1 : 0;
        // A point on a shared cut counts as inside both neighbours, and rounding could put it in
        // neither.
        if (!nearEdge) {
            EXPECT_EQ(covering, 1) << "at " << x << ", " << y;
        }
    }
}

TEST(ClipperProperty, RandomSpotSetsCoverEachFacetExactlyOnce) {
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<float> position(-3.0f, 3.0f);
    std::uniform_real_distribution<float> size(0.3f, 6.0f);
    for (int round = 0; round < 3000; ++round) {
        Spots spots(spotCount);
        for (Spot& spot : spots) {
            // The last value is a squared radius, so radii run from about 0.55 to 2.45. Halving z
            // keeps the centres within 1.5 of the facet's plane, where more of the spheres reach
            // it.
            spot = {position(rng), position(rng), 0.5f * position(rng), size(rng)};
        }
        float corners[12];
        randomConvexFacet(rng, corners);
        SCOPED_TRACE(round);
        checkFacet(rng, corners, spots);
        if (HasFatalFailure()) return;
    }
}

// The same properties straight from corner values, drawn from a small set so that values
// of exactly 1, ties between corners and the saddle come up often.
TEST(ClipperProperty, CornerValuesWithTiesAndExactOnesStayComplementary) {
    std::mt19937 rng(7);
    // 1.0 is listed twice, so a corner has that exact value about a quarter of the time.
    const float choices[] = {0.25f, 0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 9.0f, 9999.0f};
    std::vector<int> masksSeen(16, 0);
    for (int round = 0; round < 4000; ++round) {
        float corners[12];
        randomConvexFacet(rng, corners);
        float values[4];
        for (float& v : values) v = choices[rng() % 8];
        const FacetCrossings crossings = findCrossings(corners, values);
        masksSeen[crossings.edgeMask]++;

        double area2 = 0;
        double facetArea2 = 0;
        for (int i = 0; i < 4; ++i) {
            const float* a = &corners[3 * i];
            const float* b = &corners[3 * ((i + 1) % 4)];
            facetArea2 += double(a[0]) * b[1] - double(a[1]) * b[0];
        }
        for (int pass = 0; pass < 2; ++pass) {
            const FacetPiece piece = choosePiece(crossings.edgeMask, values, pass);
            Primitive p;
            p.mode = piece.mode;
            for (int i = 0; i < piece.vertexCount; ++i) {
                const int v = piece.vertices[i];
                // Numbers below P0 name the facet's corners, and those from P0 on name the
                // crossing points of its edges.
                const float* point = v < P0 ? &corners[3 * v] : crossings.points[v - P0];
                if (v >= P0) {
                    // A crossing point may be used only if its edge's bit is set in the mask.
                    ASSERT_TRUE(crossings.edgeMask & (1 << (v - P0))) << "uncrossed edge";
                }
                p.vertices.push_back({point[0], point[1], point[2]});
            }
            if (piece.vertexCount == 0) continue;
            ASSERT_TRUE(primitives::isComplete(p));
            for (const Triangle& t : primitives::triangles(p)) {
                const double a = primitives::signedArea2(t, up);
                EXPECT_GE(a, -1e-5);
                area2 += a;
            }
        }
        EXPECT_NEAR(area2, facetArea2, 1e-4 * facetArea2) << "round " << round;
    }
    // Going once round the four corners changes sides an even number of times, so only masks with
    // zero, two or four bits can occur. These are those eight; 15 is the saddle, with each edge
    // crossed.
    for (int mask : {0, 3, 5, 6, 9, 10, 12, 15}) EXPECT_GT(masksSeen[mask], 0) << mask;
}

}  // namespace
