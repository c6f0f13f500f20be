// How much of the spots a coarse level keeps: for many seeds, the spots' area at each detail
// against detail 256's, and how many separate spots show against detail 256's; cut into the
// level's facets, and painted by the spot texture (--texture 1024). Prints a Markdown table.
//   spot_area [SEEDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <vector>

#include "mesh/file_mesh.h"
#include "mesh/spot_texture.h"
#include "mesh/toadstool_mesh.h"
#include "spot_measure.h"

namespace {

using namespace zelkrin::internal;

// Measures how much spot area and how many separate spots survive at coarse details, relative to
// the same toadstool at detail 256. For each seed, main cuts the fine spots once and paints one
// texture, then sets every coarse detail against them. The ratios gather in lists per detail, one
// entry per seed, and are reduced to quantiles and means only after the last seed.
double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    // The rank is rounded down, not interpolated: of 200 values, 0.05 gives 9.95 and so the tenth
    // smallest. values must not be empty.
    return values[size_t(q * double(values.size() - 1))];
}

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int details[] = {8, 16, 32, 64, 128};
    std::map<int, std::vector<double>> cut, painted;
    std::map<int, int> fewer;
    int otherIslands = 0;
    for (int n = 0; n < seeds; ++n) {
        // Wraps modulo 2^32; since the factor is odd, different n still give different seeds.
        const std::uint32_t seed = std::uint32_t(n) * 2654435761u;
        const GrownToadstool toadstool = toadstoolOf(seed, 1);
        const Part fine = cutSpots(toadstool, seed, 256);
        const double area = surfaceArea(fine);
        const int pieces = piecesOf(fine);
        const SpotPixels texture(spotTexture(toadstool, 1024));
        // Counts the seeds where the two numbers differ, in either direction.
        otherIslands += texture.islands() != pieces;
        for (int detail : details) {
            const Part spots = cutSpots(toadstool, seed, detail);
            cut[detail].push_back(surfaceArea(spots) / area);
            fewer[detail] += piecesOf(spots) < pieces;
            const Part cap =
                buildToadstoolMesh(toadstool, seed, 1, 1.0, detail, SpotStyle::painted).parts[0];
            // Divided by the area cut at detail 256, not by a painted one, so the cut and painted
            // columns share one yardstick.
            painted[detail].push_back(paintedSpotArea(cap, texture) / area);
        }
    }
    std::printf(
        "| detail | cut spots' area against detail 256: least | 5 %% | median | mean | seeds "
        "with fewer separate spots | painted: least | mean | most |\n"
        "|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int detail : details) {
        const std::vector<double>& c = cut[detail];
        const std::vector<double>& p = painted[detail];
        std::printf("| %d | %.3f | %.3f | %.3f | %.3f | %d of %d | %.3f | %.3f | %.3f |\n", detail,
                    *std::min_element(c.begin(), c.end()), quantile(c, 0.05), quantile(c, 0.5),
                    mean(c), fewer[detail], seeds, *std::min_element(p.begin(), p.end()),
                    mean(p), *std::max_element(p.begin(), p.end()));
    }
    std::printf("\nThe texture shows another number of separate spots than detail 256 for %d of "
                "%d seeds.\n",
                otherIslands, seeds);
    return 0;
}
