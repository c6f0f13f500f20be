#include "model/profile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/sweep.h"

namespace {

using zelkrin::ControlPoints;
using zelkrin::Profile;
using zelkrin::ShapeControls;

void expectControls(const ControlPoints& actual, const ControlPoints& expected) {
    for (int j = 0; j < zelkrin::controlCount; ++j) {
        EXPECT_FLOAT_EQ(actual.radius[j], expected.radius[j]) << "radius " << j;
        EXPECT_FLOAT_EQ(actual.height[j], expected.height[j]) << "height " << j;
    }
}

struct ShapeCase {
    const char* name;
    double draws[zelkrin::shapeDrawCount];
    ControlPoints cap;
    ControlPoints stem;
};

const ShapeCase shapeCases[] = {
    {"all draws at 0",
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {{0, 1, 7, 2.5f, 1}, {5, 5, 0.7f, -0.7f, -0.7f}},
     {{1, 2, 2, 1.2f, 0}, {-0.7f, -0.7f, -5, -5, -5}}},
    {"all draws at 1",
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {{0, 3.5f, 10.5f, 7, 1}, {5, 5, 3, -3.3f, -0.7f}},
     {{1, 3.3f, 3.3f, 1.7f, 0}, {-0.7f, -1.9f, -3.8f, -5, -5}}},
    // No swell: draw 8 has nothing to scale, so both stem radius controls are 2.
    {"swell 0 with draw 8 at 1",
     {0.5, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 1, 0.5, 0.5},
     {{0, 2.25f, 8.75f, 4.75f, 1}, {5, 5, 1.85f, -2.0f, -0.7f}},
     {{1, 2, 2, 1.45f, 0}, {-0.7f, -1.3f, -4.4f, -5, -5}}},
    // Draw 8 scales the swell before the 2 is added.
    {"half swell, draw 8 at 1/2",
     {0, 0, 0, 0, 0, 1, 0, 0.5, 0, 0},
     {{0, 1, 7, 2.5f, 1}, {5, 5, 0.7f, -0.7f, -0.7f}},
     {{1, 3.3f, 2.65f, 1.2f, 0}, {-0.7f, -0.7f, -5, -5, -5}}},
};

TEST(ShapeFromDraws, ControlValuesForForcedDraws) {
    for (const ShapeCase& c : shapeCases) {
        SCOPED_TRACE(c.name);
        const ShapeControls shape = zelkrin::shapeFromDraws(c.draws);
        expectControls(shape.cap, c.cap);
        expectControls(shape.stem, c.stem);
    }
}

TEST(ShapeFromDraws, StemRadiusTwoScalesByTheSwellAsStored) {
    // w = 1.3 x 13/1023 is rounded to float before draw 8 scales it; the unrounded product
    // would give the next float up.
    double draws[zelkrin::shapeDrawCount] = {};
    draws[5] = 13 / 1023.0;
    draws[7] = 450 / 1023.0;
    EXPECT_EQ(zelkrin::shapeFromDraws(draws).stem.radius[2], 0x1.00ee1ep+1f);
}

TEST(SampleProfile, EndsOnTheOuterControlPointsAndFollowsBernsteinWeights) {
    // Controls on a straight line at even spacing: a Bezier curve then moves linearly in t.
    const float radius[5] = {0, 1, 2, 3, 4};
    const float height[5] = {5, 5, 5, 5, 5};
    Profile p;
    zelkrin::sampleProfile(radius, height, p.radius, p.height);
    EXPECT_EQ(p.radius[0], 0.0f);
    EXPECT_EQ(p.height[0], 5.0f);
    const float step = 1.0f / 31.0f;
    for (int i = 0; i < zelkrin::sampleCount; ++i) {
        EXPECT_NEAR(p.radius[i], 4.0 * (i * step), 1e-6) << i;
        EXPECT_NEAR(p.height[i], 5.0, 1e-6) << i;
    }
    EXPECT_NEAR(p.radius[31], 4.0f, 4e-7);

    // A single non-zero control value isolates its weight: b2 = 6 t^2 s^2 peaks at t = 1/2.
    const float bump[5] = {0, 0, 1, 0, 0};
    zelkrin::sampleProfile(bump, bump, p.radius, p.height);
    const double t = 10 * step;
    EXPECT_FLOAT_EQ(p.radius[10], static_cast<float>(6 * t * t * (1 - t) * (1 - t)));
    EXPECT_EQ(p.radius[0], 0.0f);
    EXPECT_EQ(p.radius[31], 0.0f);
}

TEST(SegmentNormals, PointOutwardAtRightAnglesToEachSegment) {
    Profile p{};
    // A rim sloping outward and down: its outward normal points out and up.
    for (int i = 0; i < zelkrin::sampleCount; ++i) {
        p.radius[i] = 1.0f + 0.5f * i;
        p.height[i] = 5.0f - 0.25f * i;
    }
    const zelkrin::SegmentNormals n = zelkrin::segmentNormals(p);
    for (int i = 0; i < zelkrin::segmentCount; ++i) {
        EXPECT_FLOAT_EQ(n.radial[i], 0.25f);
        EXPECT_FLOAT_EQ(n.vertical[i], 0.5f);
        const double along = (p.radius[i + 1] - p.radius[i]) * n.radial[i] +
                             (p.height[i + 1] - p.height[i]) * n.vertical[i];
        EXPECT_NEAR(along, 0.0, 1e-6);
        EXPECT_TRUE(zelkrin::facesUpward(n, i));
    }
    p.radius[1] = p.radius[0];  // a vertical segment still counts as facing upward
    EXPECT_TRUE(zelkrin::facesUpward(zelkrin::segmentNormals(p), 0));
    p.radius[1] = p.radius[0] - 0.001f;
    EXPECT_FALSE(zelkrin::facesUpward(zelkrin::segmentNormals(p), 0));
}

Profile capFromDraws(double u) {
    double draws[zelkrin::shapeDrawCount];
    for (double& d : draws) d = u;
    const ShapeControls shape = zelkrin::shapeFromDraws(draws);
    Profile cap;
    zelkrin::sampleProfile(shape.cap.radius, shape.cap.height, cap.radius, cap.height);
    return cap;
}

TEST(SweptFacet, ApexFacetsMeetInOnePointAndEveryFacetFacesItsNormal) {
    for (double u : {0.0, 0.37, 1.0}) {
        const Profile cap = capFromDraws(u);
        const zelkrin::SegmentNormals normals = zelkrin::segmentNormals(cap);
        for (int sector = 0; sector < zelkrin::sectorCount; ++sector) {
            const auto apex =
                zelkrin::sweptFacet<float>(cap, normals, zelkrin::sectorAngles()[sector], 0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(apex.corners[k], k == 1 ? 5.0f : 0.0f);
                EXPECT_EQ(apex.corners[3 + k], apex.corners[k]);
            }
            for (int segment = 0; segment < zelkrin::segmentCount; ++segment) {
                const auto f = zelkrin::sweptFacet<double>(
                    cap, normals, zelkrin::sectorAngles()[sector], segment);
                // Vector area of C0 C1 C2 C3 against the normal: positive when counter-clockwise.
                double area = 0;
                for (int i = 0; i < 4; ++i) {
                    const double* a = &f.corners[3 * i];
                    const double* b = &f.corners[3 * ((i + 1) % 4)];
                    area += (a[1] * b[2] - a[2] * b[1]) * f.normal[0] +
                            (a[2] * b[0] - a[0] * b[2]) * f.normal[1] +
                            (a[0] * b[1] - a[1] * b[0]) * f.normal[2];
                }
                EXPECT_GT(area, 0.0) << "sector " << sector << " segment " << segment;
            }
        }
    }
}

TEST(SweptFacet, CornersAndNormalFollowTheSectorAngles) {
    const Profile cap = capFromDraws(0.5);
    const zelkrin::SegmentNormals normals = zelkrin::segmentNormals(cap);
    const int sector = 5;
    const int segment = 12;
    const auto f =
        zelkrin::sweptFacet<double>(cap, normals, zelkrin::sectorAngles()[sector], segment);
    const double a0 = sector * M_PI / 32;
    const double a1 = (sector + 1) * M_PI / 32;
    const double am = a0 + M_PI / 64;
    const double r0 = cap.radius[segment];
    const double r1 = cap.radius[segment + 1];
    const double expected[12] = {r0 * cos(a0), cap.height[segment],     r0 * sin(a0),
                                 r0 * cos(a1), cap.height[segment],     r0 * sin(a1),
                                 r1 * cos(a1), cap.height[segment + 1], r1 * sin(a1),
                                 r1 * cos(a0), cap.height[segment + 1], r1 * sin(a0)};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f.corners[i], expected[i]) << i;
    EXPECT_EQ(f.normal[0], normals.radial[segment] * cos(am));
    EXPECT_EQ(f.normal[1], normals.vertical[segment]);
    EXPECT_EQ(f.normal[2], normals.radial[segment] * sin(am));

    // Stored in single precision, each value is rounded once from the double computation.
    const auto g =
        zelkrin::sweptFacet<float>(cap, normals, zelkrin::sectorAngles()[sector], segment);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(g.corners[i], static_cast<float>(expected[i])) << i;
}

}  // namespace
