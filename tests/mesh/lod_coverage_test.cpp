// The screen coverages of a file's levels of detail: each level serves from the share of a
// 1080-pixel screen at which the next one's facets would stray a pixel from the surface.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "mesh/gltf.h"
#include "meshes.h"

namespace {

using namespace zelkrin::internal;

// Detail 64 serves a toadstool up to 800 pixels tall, and each halving of the detail a
// quarter of that.
constexpr double screen = 1080;

TEST(LevelCoverage, EachLevelServesFromWhereTheNextNoLongerDoes) {
    const Mesh mesh = fileMeshOf(5, 1, 1.0, 8);
    const struct {
        std::vector<int> details;
        std::vector<double> coverages;
    } cases[] = {
        {{128, 64, 32, 16}, {800 / screen, 200 / screen, 50 / screen, 0}},
        {{256, 64, 16}, {800 / screen, 50 / screen, 0}},
        {{512, 256}, {12800 / screen, 0}},
        {{64, 8}, {12.5 / screen, 0}},
        {{100, 99, 98},
         {800 * (99 / 64.0) * (99 / 64.0) / screen, 800 * (98 / 64.0) * (98 / 64.0) / screen, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.details));
        const std::vector<const Mesh*> levels(c.details.size(), &mesh);
        const auto file = nlohmann::json::parse(gltfLodFile(levels, c.details, false, "test"));
        const std::vector<double> coverages = file["nodes"][0]["extras"]["MSFT_screencoverage"];
        ASSERT_EQ(coverages.size(), c.coverages.size());
        for (size_t k = 0; k < coverages.size(); ++k) {
            EXPECT_NEAR(coverages[k], c.coverages[k], 1e-12) << "level " << k;
        }
    }
}

}  // namespace
