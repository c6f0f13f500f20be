// The mesh at every detail: the viewer's sampling at 64, one closed surface of the seed's
// shape at any other; and texture coordinates that neither flip, collapse nor overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include "mesh/foot.h"
#include "meshes.h"
#include "model/detailed_sweep.h"
#include "model/traits_json.h"
#include "random_traits.h"

namespace {

using namespace zelkrin::internal;

// Details around the viewer's, odd ones, and 82, whose 41 samples' last parameter
// 40 * (1 / 40.0f) is not 1 in float.
const int details[] = {8, 9, 13, 16, 33, 64, 82, 100, 255, 512};

// Seeds to try at a detail: fewer where the mesh is large.
std::vector<std::uint32_t> seedsFor(int detail) {
    std::vector<std::uint32_t> seeds;
    const int count = detail >= 256 ? 2 : detail >= 64 ? 8 : 24;
    for (int i = 0; i < count; ++i) seeds.push_back(std::uint32_t(2654435761u * unsigned(i + 1)));
    return seeds;
}

// Where sample k of a sweep's profile is sample v of the viewer's, bit for bit, at
// [k]; -1 where it is not.
std::vector<int> viewerSamples(const SampledProfile& swept, const Profile& viewer) {
    std::vector<int> found(swept.samples, -1);
    for (int k = 0; k < swept.samples; ++k) {
        for (int v = 0; v < sampleCount; ++v) {
            if (swept.radius[k] == viewer.radius[v] && swept.height[k] == viewer.height[v]) {
                found[k] = v;
            }
        }
    }
    return found;
}

// The viewer's sweep bit for bit. Where the stem's profile runs up inside the cap (seed
// 1797933600's third generation, seed 1137122202's first), the cap keeps the viewer's
// samples before the crossing and the stem those after it, in order, with as many added
// on the curves as they lose; the crossing is both profiles' end.
TEST(DetailedSweep, AtTheViewersDetailIsTheViewersSweepUpToTheCrossing) {
    const struct {
        std::uint32_t seed;
        int generation;
        bool crossing;
    } cases[] = {
        {0u, 3, false}, {1797933600u, 3, true}, {4294967295u, 3, false}, {1137122202u, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const GrownToadstool t = toadstoolOf(c.seed, c.generation);
        const CapGrid viewer = capGrid(t);
        const DetailedSweep detailed(t, zelkrin::defaultDetail);
        const Sweep sweep = detailed.sweep();
        ASSERT_EQ(sweep.cap.samples, sampleCount);
        ASSERT_EQ(sweep.stem.samples, sampleCount);
        EXPECT_EQ(sweep.cap.radius[sampleCount - 1], sweep.stem.radius[0]);
        EXPECT_EQ(sweep.cap.height[sampleCount - 1], sweep.stem.height[0]);
        const std::vector<int> cap = viewerSamples(sweep.cap, t.outline.cap);
        const std::vector<int> stem = viewerSamples(sweep.stem, t.outline.stem);
        ASSERT_EQ(stem[0] < 0, c.crossing);
        // The viewer's samples kept run from its first of the cap and to its last of the
        // stem, in order.
        int next = 0;
        for (int k = 0; k + 1 < sampleCount; ++k) {
            if (cap[k] < 0) continue;
            EXPECT_EQ(cap[k], next++);
            const CapGridView grid = detailed.capGrid();
            for (int b = 0; b <= sectorCount; ++b) {
                const float* p = &grid.points[3 * (b * sampleCount + k)];
                EXPECT_TRUE(std::equal(p, p + 3, viewer.points[b][cap[k]]));
                EXPECT_EQ(grid.values[b * sampleCount + k], viewer.values[b][cap[k]]);
            }
        }
        int last = sampleCount - 1;
        for (int k = sampleCount - 1; k > 0; --k) {
            if (stem[k] >= 0) {
                EXPECT_EQ(stem[k], last--);
            }
        }
        if (!c.crossing) {
            EXPECT_EQ(next, sampleCount - 1);
            EXPECT_EQ(last, 0);
            EXPECT_TRUE(std::equal(sweep.stem.radial, sweep.stem.radial + segmentCount,
                                   t.outline.stemNormals.radial));
        }
    }
}

TEST(Detail, EveryDetailIsOneClosedSurfaceOfTheSeedsShapeAndColour) {
    for (int detail : details) {
        for (std::uint32_t seed : seedsFor(detail)) {
            SCOPED_TRACE("detail " + std::to_string(detail) + " seed " + std::to_string(seed));
            const Mesh mesh = fileMeshOf(seed, 1, 1.0, detail);
            EXPECT_EQ(unmatchedEdges(mesh), 0u);
            // The profiles end on their controls at every detail: apex at 5, foot at -5.
            float low = 0, high = 0;
            for (const Part& part : mesh.parts) {
                for (size_t i = 1; i < part.positions.size(); i += 3) {
                    low = std::min(low, part.positions[i]);
                    high = std::max(high, part.positions[i]);
                }
            }
            EXPECT_EQ(low, -5.0f);
            EXPECT_EQ(high, 5.0f);
            EXPECT_EQ(mesh.parts[0].color, fileMeshOf(seed, 1, 1.0).parts[0].color);
        }
    }
}

// Triangles grow with the square of the detail: sectors around times samples along.
TEST(Detail, TrianglesGrowWithTheSquareOfTheDetail) {
    const double at64 = double(triangleCount(fileMeshOf(5, 1, 1.0)));
    for (int detail : {16, 128, 512}) {
        const double ratio = double(triangleCount(fileMeshOf(5, 1, 1.0, detail))) / at64;
        const double expected = double(detail) * (detail / 2 - 1) / (64.0 * 31.0);
        EXPECT_NEAR(ratio / expected, 1.0, 0.1) << "detail " << detail;
    }
}

// A triangle of a part in texture space, v counted up the picture as OBJ does, so that a
// triangle counter-clockwise from outside is counter-clockwise here too.
using UvTriangle = std::array<std::array<double, 2>, 3>;

UvTriangle uvTriangle(const Part& part, size_t t) {
    UvTriangle uv;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t i = part.indices[3 * t + k];
        uv[k] = {part.uvs[2 * i], 1.0 - double(part.uvs[2 * i + 1])};
    }
    return uv;
}

double signedArea(const UvTriangle& t) {
    return 0.5 *
           ((t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (t[1][1] - t[0][1]));
}

double surfaceArea(const Part& part, size_t t) {
    const Position a = positionOf(part, part.indices[3 * t]);
    const Position b = positionOf(part, part.indices[3 * t + 1]);
    const Position c = positionOf(part, part.indices[3 * t + 2]);
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = double(b[k]) - a[k];
        v[k] = double(c[k]) - a[k];
    }
    return 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                            u[0] * v[1] - u[1] * v[0]);
}

// The area that two counter-clockwise triangles share: one clipped by the other's edges.
double sharedArea(const UvTriangle& a, const UvTriangle& b) {
    std::vector<std::array<double, 2>> polygon(a.begin(), a.end());
    for (int e = 0; e < 3 && !polygon.empty(); ++e) {
        const auto& p = b[e];
        const auto& q = b[(e + 1) % 3];
        const auto side = [&](const std::array<double, 2>& r) {
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
        };
        std::vector<std::array<double, 2>> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const auto& r = polygon[i];
            const auto& s = polygon[(i + 1) % polygon.size()];
            const double sr = side(r), ss = side(s);
            if (sr >= 0) kept.push_back(r);
            if ((sr >= 0) != (ss >= 0)) {
                const double f = sr / (sr - ss);
                kept.push_back({r[0] + f * (s[0] - r[0]), r[1] + f * (s[1] - r[1])});
            }
        }
        polygon = kept;
    }
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const auto& r = polygon[i];
        const auto& s = polygon[(i + 1) % polygon.size()];
        area += r[0] * s[1] - s[0] * r[1];
    }
    return 0.5 * area;
}

// Pairs of triangles of one chart whose texture-space interiors overlap, found through a
// grid of cells about a triangle wide.
size_t overlappingPairs(const std::vector<UvTriangle>& triangles) {
    const int cells = std::max(1, int(std::sqrt(double(triangles.size()))));
    std::unordered_map<long long, std::vector<size_t>> inCell;
    const auto cellOf = [&](double c) { return std::clamp(int(c * cells), 0, cells - 1); };
    for (size_t t = 0; t < triangles.size(); ++t) {
        const auto& tri = triangles[t];
        const int x0 = cellOf(std::min({tri[0][0], tri[1][0], tri[2][0]}));
        const int x1 = cellOf(std::max({tri[0][0], tri[1][0], tri[2][0]}));
        const int y0 = cellOf(std::min({tri[0][1], tri[1][1], tri[2][1]}));
        const int y1 = cellOf(std::max({tri[0][1], tri[1][1], tri[2][1]}));
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) inCell[(long long)x * cells + y].push_back(t);
        }
    }
    std::map<std::pair<size_t, size_t>, bool> tested;
    size_t overlaps = 0;
    for (const auto& [cell, members] : inCell) {
        for (size_t i = 0; i < members.size(); ++i) {
            for (size_t j = i + 1; j < members.size(); ++j) {
                if (!tested.emplace(std::make_pair(members[i], members[j]), true).second) continue;
                if (sharedArea(triangles[members[i]], triangles[members[j]]) > 1e-13) ++overlaps;
            }
        }
    }
    return overlaps;
}

// The cap with its spots is one chart, the stem another.
std::vector<std::vector<const Part*>> charts(const Mesh& mesh) {
    return {{&mesh.parts[0], &mesh.parts[1]}, {&mesh.parts[2]}};
}

// Cut, and up to detail 82 painted, whose coarse levels split facets along the spots'
// outlines.
TEST(Uvs, InTheUnitSquareNoneFlippedCollapsedOrOverlapping) {
    for (int detail : details) {
        for (std::uint32_t seed : seedsFor(detail)) {
            for (SpotStyle style : {SpotStyle::cut, SpotStyle::painted}) {
                if (style == SpotStyle::painted && detail > 82) continue;
                SCOPED_TRACE("detail " + std::to_string(detail) + " seed " + std::to_string(seed) +
                             (style == SpotStyle::cut ? ", cut" : ", painted"));
                const Mesh mesh = modelFileMesh(toadstoolOf(seed, 1), seed, 1, {}, 1.0, detail,
                                                Origin::centre, style);
                for (const auto& chart : charts(mesh)) {
                    std::vector<UvTriangle> triangles;
                    size_t flipped = 0, collapsed = 0;
                    for (const Part* part : chart) {
                        ASSERT_EQ(part->uvs.size(), 2 * vertexCount(*part));
                        for (float c : part->uvs) ASSERT_TRUE(c >= 0.0f && c <= 1.0f) << c;
                        for (size_t t = 0; t < triangleCount(*part); ++t) {
                            const UvTriangle uv = uvTriangle(*part, t);
                            const double area = signedArea(uv);
                            if (area < 0) ++flipped;
                            // Only the clipper's slivers may collapse.
                            if (area == 0 && surfaceArea(*part, t) > 1e-9) ++collapsed;
                            triangles.push_back(uv);
                        }
                    }
                    EXPECT_EQ(flipped, 0u) << chart[0]->name;
                    EXPECT_EQ(collapsed, 0u) << chart[0]->name;
                    EXPECT_EQ(overlappingPairs(triangles), 0u) << chart[0]->name;
                }
            }
        }
    }
}

// A triangle's share of its chart's texture space over its share of the chart's surface:
// from detail 16 on, 95 % of each chart's surface lies between 1/4 and 4 (the README
// gives the distribution; detail 8's cap keeps about 94 %).
TEST(Uvs, AreaDistortionStaysWithinAFactorOfFourOnMostOfTheSurface) {
    for (int detail : details) {
        if (detail < 16) continue;
        for (std::uint32_t seed : seedsFor(detail)) {
            SCOPED_TRACE("detail " + std::to_string(detail) + " seed " + std::to_string(seed));
            const Mesh mesh = fileMeshOf(seed, 1, 1.0, detail);
            for (const auto& chart : charts(mesh)) {
                double surface = 0, texture = 0;
                for (const Part* part : chart) {
                    for (size_t t = 0; t < triangleCount(*part); ++t) {
                        surface += surfaceArea(*part, t);
                        texture += signedArea(uvTriangle(*part, t));
                    }
                }
                double within = 0;
                for (const Part* part : chart) {
                    for (size_t t = 0; t < triangleCount(*part); ++t) {
                        const double share = surfaceArea(*part, t) / surface;
                        const double ratio = signedArea(uvTriangle(*part, t)) / texture / share;
                        if (ratio >= 0.25 && ratio <= 4) within += share;
                    }
                }
                EXPECT_GE(within, 0.95) << chart[0]->name;
            }
        }
    }
}

}  // namespace

namespace {

double partArea(const Part& part) {
    double area = 0;
    for (size_t t = 0; t < triangleCount(part); ++t) area += surfaceArea(part, t);
    return area;
}

// Any traits, at their ends and between: one closed surface at every detail, an STL on its
// flat foot that is closed too, texture coordinates that neither flip, collapse nor
// overlap, and spots that cut the cap into pieces that cover it once.
TEST(Traits, AnyTraitsMakeOneClosedSurfaceWithValidUvsAndSpotsThatCutTheCap) {
    std::mt19937 rng(31);
    for (int round = 0; round < 60; ++round) {
        const int detail = details[round % std::size(details)];
        if (detail > 128) continue;
        const std::uint32_t seed = rng();
        const Traits set = randomTraits(rng);
        const GrownToadstool toadstool = toadstoolOf(seed, 1, set);
        SCOPED_TRACE("detail " + std::to_string(detail) + " seed " + std::to_string(seed) + " " +
                     traitsJson(set));
        const Mesh mesh = modelFileMesh(toadstool, seed, 1, {}, 1.0, detail, Origin::foot);
        EXPECT_EQ(unmatchedEdges(mesh), 0u);
        EXPECT_EQ(unmatchedEdges(flatFootMesh(mesh)), 0u);
        for (const auto& chart : charts(mesh)) {
            std::vector<UvTriangle> triangles;
            for (const Part* part : chart) {
                for (float c : part->uvs) ASSERT_TRUE(c >= 0.0f && c <= 1.0f) << c;
                for (size_t t = 0; t < triangleCount(*part); ++t) {
                    triangles.push_back(uvTriangle(*part, t));
                    EXPECT_GE(signedArea(triangles.back()), 0.0);
                }
            }
            EXPECT_EQ(overlappingPairs(triangles), 0u) << chart[0]->name;
        }
        GrownToadstool bare = toadstool;
        bare.spots.clear();
        const Mesh whole = modelFileMesh(bare, seed, 1, {}, 1.0, detail, Origin::foot);
        EXPECT_EQ(triangleCount(whole.parts[1]), 0u);
        EXPECT_NEAR(partArea(mesh.parts[0]) + partArea(mesh.parts[1]), partArea(whole.parts[0]),
                    1e-4 * partArea(whole.parts[0]));
        if (set.spotCount == 0) {
            EXPECT_EQ(triangleCount(mesh.parts[1]), 0u);
        }
        const Rgb& spots = toadstool.spotColor;
        EXPECT_EQ(mesh.parts[1].color, (std::array<float, 3>{spots.red, spots.green, spots.blue}));
    }
}

}  // namespace
