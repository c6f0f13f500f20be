// The spot texture: a coarse level's cap painted by it shows the spots of the finest level,
// and its texture coordinates and the texture map each point to the same point of the cap.
#include "mesh/spot_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mesh/toadstool_mesh.h"
#include "meshes.h"
#include "model/detailed_sweep.h"
#include "model/spots.h"
#include "model/traits_json.h"
#include "random_traits.h"
#include "spot_measure.h"

namespace zelkrin::internal {
namespace {

constexpr int textureSize = 1024;

std::uint32_t nthSeed(int n) {
    return std::uint32_t(n) * 2654435761u;
}

Mesh paintedMesh(std::uint32_t seed, int detail) {
    return modelFileMesh(toadstoolOf(seed, 1), seed, 1, {}, 1.0, detail, Origin::centre,
                         SpotStyle::painted);
}

// What a seed's painted levels show against its cut spots.
struct SeedSpots {
    int islands = 0;                 // separate spots in the texture
    int cutPieces = 0;               // at detail 256, or at 512 where 256 joins two
    int joinedAt256 = 0;             // 1 where it does
    std::array<double, 3> shares{};  // painted spot area over detail 256's at 16, 32, 64
};

constexpr int paintedDetails[3] = {16, 32, 64};

SeedSpots seedSpots(std::uint32_t seed) {
    const GrownToadstool toadstool = toadstoolOf(seed, 1);
    const Part fine = cutSpots(toadstool, seed, 256);
    const SpotPixels spots(spotTexture(toadstool, textureSize));
    SeedSpots s;
    s.islands = spots.islands();
    s.cutPieces = piecesOf(fine);
    if (s.islands != s.cutPieces) {
        s.joinedAt256 = 1;
        s.cutPieces = piecesOf(cutSpots(toadstool, seed, 512));
    }
    for (int k = 0; k < 3; ++k) {
        const Part cap =
            buildToadstoolMesh(toadstool, seed, 1, 1.0, paintedDetails[k], SpotStyle::painted)
                .parts[0];
        s.shares[k] = paintedSpotArea(cap, spots) / surfaceArea(fine);
    }
    return s;
}

// For 200 seeds, at every level that a game would use, the painted spots keep detail 256's
// area within 5 % and show as many separate spots. Where two spots come closer than a
// facet of detail 256, its cut joins them though their spheres are apart; detail 512 then
// tells how many there are. The seeds are measured on all cores.
TEST(SpotTexture, CoarseLevelsShowTheFinestSpots) {
    constexpr int seeds = 200;
    std::vector<SeedSpots> results(seeds);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(1u, std::thread::hardware_concurrency()); ++w) {
        workers.emplace_back([&] {
            for (int n; (n = next++) < seeds;) results[n] = seedSpots(nthSeed(n));
        });
    }
    for (std::thread& worker : workers) worker.join();
    double worst = 0;
    int joinedAt256 = 0;
    for (int n = 0; n < seeds; ++n) {
        const SeedSpots& s = results[n];
        EXPECT_EQ(s.islands, s.cutPieces) << "seed " << nthSeed(n);
        joinedAt256 += s.joinedAt256;
        for (int k = 0; k < 3; ++k) {
            worst = std::max(worst, std::abs(s.shares[k] - 1));
            EXPECT_NEAR(s.shares[k], 1.0, 0.05)
                << "seed " << nthSeed(n) << " at detail " << paintedDetails[k];
        }
    }
    std::printf(
        "painted spots' area off detail 256's by at most %.2f %%; %d seeds with spots "
        "that detail 256 joins\n",
        100 * worst, joinedAt256);
}

// How far a point of the model lies from the cap's surface, on a fine table of the profile.
double distanceFromCap(const GrownToadstool& toadstool, const Position& p) {
    const ControlPoints& cap = toadstool.controls.cap;
    const double radius = std::hypot(double(p[0]), double(p[2]));
    double nearest = HUGE_VAL;
    for (int k = 0; k <= 100000; ++k) {
        const double t = k / 100000.0;
        nearest = std::min(nearest, std::hypot(curveValue(cap.radius, t) - radius,
                                               curveValue(cap.height, t) - p[1]));
    }
    return nearest;
}

// The texture's layout and the levels' texture coordinates agree: every cap vertex of a
// painted level lies where the texture says its coordinates are; where the stem comes out
// through the cap's underside (seeds 0 and 4294967295 at details 16 and 64), on the chord
// of two samples, the texture's point is the cap's nearest it.
TEST(SpotTexture, EveryLevelMapsTheTextureToTheSamePoints) {
    for (std::uint32_t seed : {0u, 42u, 1797933600u, 4294967295u}) {
        const GrownToadstool toadstool = toadstoolOf(seed, 1);
        const CapOfTexture texture(toadstool);
        for (int detail : {8, 16, 64, 512}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " at detail " + std::to_string(detail));
            const Mesh mesh =
                buildToadstoolMesh(toadstool, seed, 1, 1.0, detail, SpotStyle::painted);
            const Part& cap = mesh.parts[0];
            const Part& stem = mesh.parts[2];
            std::set<Position> stemRing;
            for (std::uint32_t v = 0; v < vertexCount(stem); ++v)
                stemRing.insert(positionOf(stem, v));
            double worst = 0, ringAway = -1;
            for (std::uint32_t v = 0; v < vertexCount(cap); ++v) {
                const auto mapped = texture.point(cap.uvs[2 * v], cap.uvs[2 * v + 1]);
                const Position p = positionOf(cap, v);
                const double away =
                    std::hypot(mapped[0] - p[0], mapped[1] - p[1], mapped[2] - p[2]);
                if (stemRing.count(p) != 0) {
                    // Every corner of the ring lies at one point of the profile.
                    if (ringAway < 0) ringAway = distanceFromCap(toadstool, p);
                    EXPECT_LT(away, ringAway + 1e-3);
                } else {
                    worst = std::max(worst, away);
                }
            }
            EXPECT_LT(worst, 1e-3);
        }
    }
}

// A painted level is the whole cap in white for the texture to colour, with no spots part,
// and still one closed surface: below the viewer's detail also where its facets near the
// spots split and those beside them take the split points.
TEST(SpotTexture, APaintedLevelIsOneClosedSurface) {
    for (std::uint32_t seed : {42u, 7u, 1797933600u, 4294967295u, nthSeed(13), nthSeed(14)}) {
        for (int detail : {8, 12, 16, 20, 33, 63, 64, 256}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " at detail " + std::to_string(detail));
            const Mesh mesh = paintedMesh(seed, detail);
            EXPECT_EQ(unmatchedEdges(mesh), 0u);
            EXPECT_EQ(triangleCount(mesh.parts[1]), 0u);
            EXPECT_EQ(mesh.parts[0].color, (std::array<float, 3>{1, 1, 1}));
            const Mesh cut = fileMeshOf(seed, 1, 1.0, detail);
            EXPECT_EQ(mesh.parts[2], cut.parts[2]) << "the stem is the same";
        }
    }
}

// Below the viewer's detail, the cap is as fine as the viewer's along the spots' outlines
// (at least half as many corners within 0.3 radii of them: its profile samples are the
// level's split evenly, not the viewer's own) and coarser than the viewer's in all.
TEST(SpotTexture, CoarseLevelsAreFineAlongTheSpotsOutlines) {
    for (std::uint32_t seed : {42u, 1797933600u, nthSeed(14)}) {
        const GrownToadstool toadstool = toadstoolOf(seed, 1);
        const auto capAt = [&](int detail) {
            return buildToadstoolMesh(toadstool, seed, 1, 1.0, detail, SpotStyle::painted).parts[0];
        };
        const auto cornersAtOutlines = [&](const Part& cap) {
            int near = 0;
            for (std::uint32_t v = 0; v < vertexCount(cap); ++v) {
                const float field = spotValue(&cap.positions[3 * v], toadstool.spots);
                near += field > 0.7f * 0.7f && field < 1.3f * 1.3f;
            }
            return near;
        };
        const Part viewers = capAt(64);
        for (int detail : {8, 16, 32}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " at detail " + std::to_string(detail));
            const Part cap = capAt(detail);
            EXPECT_GT(cornersAtOutlines(cap), 0.5 * cornersAtOutlines(viewers));
            EXPECT_LT(triangleCount(cap), triangleCount(viewers));
        }
    }
}

// A coarser painted level never costs more triangles than a finer one: for the users'
// levels (seed 42's detail 8 had cost 2,096 against detail 16's 1,856), and over every
// detail in a row for a seed whose stem rises inside its cap and for traits at their
// ranges' ends; the sweep's own count of a level is the file's.
TEST(SpotTexture, ACoarserPaintedLevelNeverCostsMoreThanAFinerOne) {
    std::mt19937 rng(2096);
    std::vector<std::pair<std::uint32_t, Traits>> cases = {{42, {}}, {1137122202, {}}};
    for (int k = 0; k < 3; ++k) cases.push_back({rng(), randomTraits(rng)});
    for (const auto& [chosen, traits] : cases) {
        // A lambda takes no structured binding in C++17.
        const std::uint32_t seed = chosen;
        const Traits set = traits;
        SCOPED_TRACE("seed " + std::to_string(seed) + " " + traitsJson(set));
        const GrownToadstool toadstool = toadstoolOf(seed, 1, set);
        const auto triangles = [&](int detail) {
            return triangleCount(modelFileMesh(toadstool, seed, 1, set, 1.0, detail, Origin::foot,
                                               SpotStyle::painted));
        };
        EXPECT_LE(triangles(8), triangles(16));
        EXPECT_LE(triangles(16), triangles(64));
        size_t coarser = 0;
        for (int detail = 8; detail <= 72; ++detail) {
            const size_t count = triangles(detail);
            EXPECT_LE(coarser, count) << "detail " << detail;
            coarser = count;
            if (detail % 8 == 1) {
                const DetailedSweep sweep(toadstool, detail, SpotStyle::painted);
                EXPECT_EQ(sweep.paintedTriangles(), count) << "detail " << detail;
            }
        }
    }
}

TEST(SpotTexture, ColoursTheSpotsWhiteAndTheRestInTheCapColour) {
    const GrownToadstool toadstool = toadstoolOf(42, 1);
    const Image image = spotTexture(toadstool, 256);
    ASSERT_EQ(image.pixels.size(), 256u * 256 * 3);
    const auto pixel = [&](int x, int y) { return &image.pixels[(size_t(y) * 256 + x) * 3]; };
    const Rgb& c = toadstool.capColor;
    const float cap[3] = {c.red, c.green, c.blue};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pixel(0, 0)[k], std::lround(cap[k] * 255)) << k;
    // Where a spot's centre maps: its texture coordinates lie in the disc at the centre's
    // angle, half its share of the profile's length out.
    const CapOfTexture map(toadstool);
    int white = 0;
    for (const Spot& spot : toadstool.spots) {
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const auto p = map.point((x + 0.5) / 256, (y + 0.5) / 256);
                const double away = std::hypot(p[0] - spot.x, p[1] - spot.y, p[2] - spot.z);
                if (away * away < 0.25 * spot.radiusSq) {
                    white +=
                        pixel(x, y)[0] == 255 && pixel(x, y)[1] == 255 && pixel(x, y)[2] == 255;
                }
            }
        }
    }
    EXPECT_GT(white, 0);
}

// With no spot, every corner is infinitely clear of them: the texture is the cap colour.
TEST(SpotTexture, WithoutSpotsIsTheCapColourThroughout) {
    GrownToadstool toadstool = toadstoolOf(1, 1);
    toadstool.spots.clear();
    for (int size : {64, 256}) {
        const Image image = spotTexture(toadstool, size);
        const Rgb& c = toadstool.capColor;
        const long cap[3] = {std::lround(c.red * 255), std::lround(c.green * 255),
                             std::lround(c.blue * 255)};
        size_t other = 0;
        for (size_t p = 0; p < image.pixels.size(); p += 3) {
            for (int k = 0; k < 3; ++k) other += image.pixels[p + k] != cap[k];
        }
        EXPECT_EQ(other, 0u) << size;
    }
}

TEST(SpotTexture, RefusesSizesThatAreNotAPowerOfTwoInRange) {
    for (int size : {0, 32, 63, 100, 1000, 8192, -64}) {
        EXPECT_THROW(spotTexture(toadstoolOf(1, 1), size), std::invalid_argument) << size;
    }
    for (int size : {64, 4096}) EXPECT_TRUE(isUsableTextureSize(size)) << size;
}

}  // namespace
}  // namespace zelkrin::internal
