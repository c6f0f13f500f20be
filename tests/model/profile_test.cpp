#include "model/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/profile_crossing.h"
#include "model/sweep.h"

namespace {

using zelkrin::internal::ControlPoints;
using zelkrin::internal::Profile;
using zelkrin::internal::ShapeControls;
using namespace zelkrin::internal;

void expectControls(const ControlPoints& actual, const ControlPoints& expected) {
    for (int j = 0; j < zelkrin::internal::controlCount; ++j) {
        EXPECT_FLOAT_EQ(actual.radius[j], expected.radius[j]) << "radius " << j;
        EXPECT_FLOAT_EQ(actual.height[j], expected.height[j]) << "height " << j;
    }
}

struct ShapeCase {
    const char* name;
    double draws[zelkrin::internal::shapeDrawCount];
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
        const ShapeControls shape =
            zelkrin::internal::shapeFromTraits(zelkrin::internal::shapeTraitsFromDraws(c.draws));
        expectControls(shape.cap, c.cap);
        expectControls(shape.stem, c.stem);
    }
}

TEST(ShapeFromDraws, StemRadiusTwoScalesByTheSwellAsStored) {
    // w = 1.3 x 13/1023 is rounded to float before draw 8 scales it; the unrounded product
    // would give the next float up.
    double draws[zelkrin::internal::shapeDrawCount] = {};
    draws[5] = 13 / 1023.0;
    draws[7] = 450 / 1023.0;
    EXPECT_EQ(zelkrin::internal::shapeFromTraits(zelkrin::internal::shapeTraitsFromDraws(draws))
                  .stem.radius[2],
              0x1.00ee1ep+1f);
}

TEST(SampleProfile, EndsOnTheOuterControlPointsAndFollowsBernsteinWeights) {
    // Controls on a straight line at even spacing: a Bezier curve then moves linearly in t.
    const float radius[5] = {0, 1, 2, 3, 4};
    const float height[5] = {5, 5, 5, 5, 5};
    Profile p;
    zelkrin::internal::sampleProfile(radius, height, p.radius, p.height);
    EXPECT_EQ(p.radius[0], 0.0f);
    EXPECT_EQ(p.height[0], 5.0f);
    const float step = 1.0f / 31.0f;
    for (int i = 0; i < zelkrin::internal::sampleCount; ++i) {
        EXPECT_NEAR(p.radius[i], 4.0 * (i * step), 1e-6) << i;
        EXPECT_NEAR(p.height[i], 5.0, 1e-6) << i;
    }
    EXPECT_NEAR(p.radius[31], 4.0f, 4e-7);

    // A single non-zero control value isolates its weight: b2 = 6 t^2 s^2 peaks at t = 1/2.
    const float bump[5] = {0, 0, 1, 0, 0};
    zelkrin::internal::sampleProfile(bump, bump, p.radius, p.height);
    const double t = 10 * step;
    EXPECT_FLOAT_EQ(p.radius[10], static_cast<float>(6 * t * t * (1 - t) * (1 - t)));
    EXPECT_EQ(p.radius[0], 0.0f);
    EXPECT_EQ(p.radius[31], 0.0f);
}

TEST(SegmentNormals, PointOutwardAtRightAnglesToEachSegment) {
    Profile p{};
    // A rim sloping outward and down: its outward normal points out and up.
    for (int i = 0; i < zelkrin::internal::sampleCount; ++i) {
        p.radius[i] = 1.0f + 0.5f * i;
        p.height[i] = 5.0f - 0.25f * i;
    }
    const zelkrin::internal::SegmentNormals n = zelkrin::internal::segmentNormals(p);
    for (int i = 0; i < zelkrin::internal::segmentCount; ++i) {
        EXPECT_FLOAT_EQ(n.radial[i], 0.25f);
        EXPECT_FLOAT_EQ(n.vertical[i], 0.5f);
        const double along = (p.radius[i + 1] - p.radius[i]) * n.radial[i] +
                             (p.height[i + 1] - p.height[i]) * n.vertical[i];
        EXPECT_NEAR(along, 0.0, 1e-6);
        EXPECT_TRUE(zelkrin::internal::facesUpward(n, i));
    }
    p.radius[1] = p.radius[0];  // a vertical segment still counts as facing upward
    EXPECT_TRUE(zelkrin::internal::facesUpward(zelkrin::internal::segmentNormals(p), 0));
    p.radius[1] = p.radius[0] - 0.001f;
    EXPECT_FALSE(zelkrin::internal::facesUpward(zelkrin::internal::segmentNormals(p), 0));
}

Profile capFromDraws(double u) {
    double draws[zelkrin::internal::shapeDrawCount];
    for (double& d : draws) d = u;
    const ShapeControls shape =
        zelkrin::internal::shapeFromTraits(zelkrin::internal::shapeTraitsFromDraws(draws));
    Profile cap;
    zelkrin::internal::sampleProfile(shape.cap.radius, shape.cap.height, cap.radius, cap.height);
    return cap;
}

TEST(SweptFacet, ApexFacetsMeetInOnePointAndEveryFacetFacesItsNormal) {
    for (double u : {0.0, 0.37, 1.0}) {
        const Profile cap = capFromDraws(u);
        const zelkrin::internal::SegmentNormals normals = zelkrin::internal::segmentNormals(cap);
        const auto sampled = zelkrin::internal::sampledProfile(cap, normals);
        for (int sector = 0; sector < zelkrin::internal::sectorCount; ++sector) {
            const auto apex = zelkrin::internal::sweptFacet(
                sampled, zelkrin::internal::sectorAngles()[sector], 0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(apex.corners[k], k == 1 ? 5.0 : 0.0);
                EXPECT_EQ(apex.corners[3 + k], apex.corners[k]);
            }
            for (int segment = 0; segment < zelkrin::internal::segmentCount; ++segment) {
                const auto f = zelkrin::internal::sweptFacet(
                    sampled, zelkrin::internal::sectorAngles()[sector], segment);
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

// Every corner lies on its sample's circle at its sector boundary's angle, s pi / 32, and
// the normal turns to the sector's middle: a swapped sine and cosine, a wrong step or the
// wrong sample shows here.
TEST(SweptFacet, CornersLieOnTheirSamplesCircleAtTheSectorsAngles) {
    const Profile cap = capFromDraws(0.5);
    const zelkrin::internal::SegmentNormals normals = zelkrin::internal::segmentNormals(cap);
    const auto sampled = zelkrin::internal::sampledProfile(cap, normals);
    for (int sector = 0; sector < zelkrin::internal::sectorCount; sector += 7) {
        for (int segment = 1; segment < zelkrin::internal::segmentCount; segment += 5) {
            const auto f = zelkrin::internal::sweptFacet(
                sampled, zelkrin::internal::sectorAngles()[sector], segment);
            const int sample[4] = {segment, segment, segment + 1, segment + 1};
            const int boundary[4] = {sector, sector + 1, sector + 1, sector};
            for (int c = 0; c < 4; ++c) {
                const double* p = &f.corners[3 * c];
                EXPECT_NEAR(std::hypot(p[0], p[2]), cap.radius[sample[c]], 1e-12);
                EXPECT_EQ(p[1], cap.height[sample[c]]);
                const double angle = std::atan2(p[2], p[0]);
                const double wanted = boundary[c] * M_PI / 32;
                EXPECT_NEAR(std::remainder(angle - wanted, 2 * M_PI), 0.0, 1e-12)
                    << "sector " << sector << " corner " << c;
            }
            const double middle = (sector + 0.5) * M_PI / 32;
            const double along = f.normal[0] * std::cos(middle) + f.normal[2] * std::sin(middle);
            const double across = f.normal[0] * std::sin(middle) - f.normal[2] * std::cos(middle);
            EXPECT_NEAR(along, normals.radial[segment], 1e-6);
            EXPECT_NEAR(across, 0.0, 1e-6);
            EXPECT_EQ(f.normal[1], normals.vertical[segment]);
        }
    }
}

// The cap's corners are stored in single precision: each is its double corner rounded
// once, and the last boundary at 2 pi is the last sector's second angle.
TEST(CapGrid, EachCornerIsTheSweptCornerRoundedOnce) {
    Random random{1797933600u};
    const GrownToadstool toadstool = growToadstool(random);
    const CapGrid grid = capGrid(toadstool);
    const Outline& outline = toadstool.outline;
    for (int sector = 0; sector < sectorCount; ++sector) {
        for (int segment = 0; segment < segmentCount; ++segment) {
            const SweptFacet f = sweptFacet(sampledProfile(outline.cap, outline.capNormals),
                                            sectorAngles()[sector], segment);
            const float* c0 = grid.points[sector][segment];
            const float* c2 = grid.points[sector + 1][segment + 1];
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(c0[k], static_cast<float>(f.corners[k])) << sector << " " << segment;
                ASSERT_EQ(c2[k], static_cast<float>(f.corners[6 + k])) << sector << " " << segment;
            }
        }
    }
}

}  // namespace

// How far the curve strays from its chords at the most: sampled between each pair of
// parameters, in double.
double farthestFromChords(const zelkrin::internal::ControlPoints& c, const std::vector<float>& t) {
    const auto at = [&](double u, const float* k) {
        const double s = 1 - u;
        return s * s * s * s * k[0] + 4 * u * s * s * s * k[1] + 6 * u * u * s * s * k[2] +
               4 * u * u * u * s * k[3] + u * u * u * u * k[4];
    };
    double farthest = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        const double r0 = at(t[i], c.radius), h0 = at(t[i], c.height);
        const double r1 = at(t[i + 1], c.radius), h1 = at(t[i + 1], c.height);
        const double length = std::hypot(r1 - r0, h1 - h0);
        for (int k = 1; k < 16; ++k) {
            const double u = t[i] + (t[i + 1] - t[i]) * k / 16;
            const double off =
                std::abs((r1 - r0) * (at(u, c.height) - h0) - (h1 - h0) * (at(u, c.radius) - r0)) /
                length;
            farthest = std::max(farthest, off);
        }
    }
    return farthest;
}

// The viewer's 32 samples lie evenly in the parameter; any other count gathers them where
// the profile bends, so that its chords stray less from it than evenly spaced ones do
// (from 8 samples on: with detail 8's 4 the rule can lose by a few per cent).
TEST(SampleParameters, TheViewersAreEvenAndOthersFollowTheProfileCloser) {
    for (double u : {0.0, 0.5, 1.0}) {
        double draws[zelkrin::internal::shapeDrawCount];
        for (double& d : draws) d = u;
        const ShapeControls shape =
            zelkrin::internal::shapeFromTraits(zelkrin::internal::shapeTraitsFromDraws(draws));
        const std::vector<float> even = zelkrin::internal::sampleParameters(shape.cap, 32);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(even[i], i == 31 ? 1.0f : float(i) * (1.0f / 31.0f));
        for (int count : {8, 41, 100, 256}) {
            SCOPED_TRACE("draws " + std::to_string(u) + ", " + std::to_string(count) + " samples");
            for (const auto* profile : {&shape.cap, &shape.stem}) {
                const std::vector<float> t = zelkrin::internal::sampleParameters(*profile, count);
                ASSERT_EQ(t.size(), size_t(count));
                EXPECT_EQ(t.front(), 0.0f);
                EXPECT_EQ(t.back(), 1.0f);
                for (int i = 1; i < count; ++i) EXPECT_LT(t[i - 1], t[i]);
                std::vector<float> evenly(count);
                for (int i = 0; i < count; ++i) evenly[i] = float(double(i) / (count - 1));
                EXPECT_LT(farthestFromChords(*profile, t), farthestFromChords(*profile, evenly));
            }
        }
    }
}

// The viewer's angles are written out; they must stay what this machine's C library gives,
// bit for bit, or the viewer's lists would change. Any other detail computes its own.
TEST(SectorAngles, TheViewersTableIsTheCLibrarysSinesAndCosines) {
    using zelkrin::internal::SectorAngles;
    const auto& table = zelkrin::internal::sectorAngles();
    std::array<SectorAngles, 64> filled;
    zelkrin::internal::fillSectorAngles(64, filled.data());
    for (int s = 0; s < 64; ++s) {
        SCOPED_TRACE(s);
        const double a0 = s * M_PI / 32, a1 = (s + 1) * M_PI / 32, middle = a0 + M_PI / 64;
        const SectorAngles& t = table[s];
        EXPECT_EQ(t.cos0, std::cos(a0));
        EXPECT_EQ(t.sin0, std::sin(a0));
        EXPECT_EQ(t.cos1, std::cos(a1));
        EXPECT_EQ(t.sin1, std::sin(a1));
        EXPECT_EQ(t.cosMid, std::cos(middle));
        EXPECT_EQ(t.sinMid, std::sin(middle));
        EXPECT_EQ(filled[s].cos0, t.cos0);
        EXPECT_EQ(filled[s].sinMid, t.sinMid);
    }
    std::array<SectorAngles, 16> other;
    zelkrin::internal::fillSectorAngles(16, other.data());
    EXPECT_EQ(other[3].sin1, std::sin(4 * M_PI / 8));
}

namespace {

// Polylines in (radius, height): the cap's from its apex to (1, -0.7), the stem's from there.
struct Polyline {
    std::vector<float> radius, height;
};

// The cap's underside runs in from the rim at (4, -2) to (2, -1.5) and up to (1, -0.7).
const Polyline capOutline = {{0, 3, 4, 2, 1}, {5, 3, -2, -1.5f, -0.7f}};

TEST(ProfileCrossing, IsWhereTheStemComesOutThroughTheUndersideFirstAlongTheCap) {
    const struct {
        const char* what;
        Polyline stem;
        bool crosses;
        int capSegment, stemSegment;
        float radius;
    } cases[] = {
        {"level, inside the cap, then down through the underside",
         {{1, 3, 3, 0}, {-0.7f, -0.7f, -5, -5}},
         true,
         2,
         1,
         3.0f},
        {"down and out of the cap at once", {{1, 1.5f, 0}, {-0.7f, -3, -5}}, false, 0, 0, 0},
        // Out at 2.5, in again at 3.5 and out at 3.54: the last is the first along the cap,
        // and the cap before it and the stem after it do not cross.
        {"out, in and out again",
         {{1, 2.5f, 2.5f, 3.5f, 3.5f, 3.7f}, {-0.7f, -0.8f, -3, -3, -1, -5}},
         true,
         2,
         4,
         3.5443f},
    };
    const Polyline& cap = capOutline;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ProfileCrossing> found =
            profileCrossing(int(cap.radius.size()), cap.radius.data(), cap.height.data(),
                            int(c.stem.radius.size()), c.stem.radius.data(), c.stem.height.data());
        ASSERT_EQ(found.has_value(), c.crosses);
        if (!found) continue;
        EXPECT_EQ(found->capSegment, c.capSegment);
        EXPECT_EQ(found->stemSegment, c.stemSegment);
        EXPECT_NEAR(found->radius, c.radius, 1e-4);
        // The point lies the shares along both segments.
        const auto along = [](const Polyline& p, int segment, double share) {
            return std::array<double, 2>{
                p.radius[segment] + share * (p.radius[segment + 1] - p.radius[segment]),
                p.height[segment] + share * (p.height[segment + 1] - p.height[segment])};
        };
        for (const auto& point : {along(cap, found->capSegment, found->capShare),
                                  along(c.stem, found->stemSegment, found->stemShare)}) {
            EXPECT_FLOAT_EQ(float(point[0]), found->radius);
            EXPECT_FLOAT_EQ(float(point[1]), found->height);
        }
    }
}

}  // namespace
