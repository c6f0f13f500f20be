// How evenly the texture coordinates spread over the surface: for each triangle, its share
// of its chart's texture space over its share of the chart's surface (1 is even), over
// many seeds at each detail; the cap with its spots is one chart, the stem another. Prints
// a Markdown table of the distribution, weighted by surface area.
//   uv_distortion [SEEDS]
#include <zelkrin/zelkrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Measures how evenly texture space is shared out over the mesh's surface. chart() reduces one
// chart of a mesh to pairs of surface and texture area; main turns these into ratios of shares,
// pooled over all seeds for one detail and chart. Sorting the pool by ratio and walking it while
// adding up the surface shares then gives the weighted quantiles, printed as the walk passes them.
struct Triangle {
    double surface, texture;
};

std::vector<Triangle> chart(const zelkrin::Mesh& mesh, bool stem) {
    std::vector<Triangle> triangles;
    for (const zelkrin::Part& part : mesh.parts) {
        // With stem false this takes all parts except the stem, so the cap and its spots are
        // pooled as one chart.
        if ((part.name == "stem") != stem) continue;
        for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
            const float* p[3];
            const float* uv[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = &part.positions[3 * part.indices[t + k]];
                uv[k] = &part.uvs[2 * part.indices[t + k]];
            }
            double u[3], v[3];
            for (int k = 0; k < 3; ++k) {
                u[k] = double(p[1][k]) - p[0][k];
                v[k] = double(p[2][k]) - p[0][k];
            }
            const double area =
                0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]);
            // The absolute value makes a triangle mirrored in texture space count like any other.
            const double texture =
                0.5 * std::abs((double(uv[1][0]) - uv[0][0]) * (double(uv[2][1]) - uv[0][1]) -
                               (double(uv[2][0]) - uv[0][0]) * (double(uv[1][1]) - uv[0][1]));
            triangles.push_back({area, texture});
        }
    }
    return triangles;
}

}  // namespace

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 200;
    const double quantiles[] = {0.05, 0.25, 0.5, 0.75, 0.95};
    std::printf(
        "| detail | chart | 5 %% | 25 %% | median | 75 %% | 95 %% | within 1/4 to 4 |\n"
        "|---:|---|---:|---:|---:|---:|---:|---:|\n");
    for (int detail : {8, 16, 64, 256}) {
        for (bool stem : {false, true}) {
            std::vector<std::pair<double, double>> ratios;  // ratio, share of the surface
            for (int s = 0; s < seeds; ++s) {
                const zelkrin::Mesh mesh = zelkrin::buildMesh(
                    zelkrin::grow(std::uint32_t(2654435761u * unsigned(s + 1)), 1), {1.0, detail});
                const std::vector<Triangle> triangles = chart(mesh, stem);
                double surface = 0, texture = 0;
                for (const Triangle& t : triangles) surface += t.surface, texture += t.texture;
                for (const Triangle& t : triangles) {
                    // Such a triangle has no weight, and its ratio would divide by zero.
                    if (t.surface == 0) continue;
                    // A triangle with 2 % of its chart's texture and 1 % of its surface gets ratio
                    // 2. Dividing the weight by seeds makes the weights of the whole pool add up
                    // to about 1.
                    ratios.push_back({(t.texture / texture) / (t.surface / surface),
                                      t.surface / surface / seeds});
                }
            }
            std::sort(ratios.begin(), ratios.end());
            double within = 0, seen = 0;
            std::printf("| %d | %s |", detail, stem ? "stem" : "cap and spots");
            size_t q = 0;
            for (const auto& [ratio, share] : ratios) {
                seen += share;
                if (ratio >= 0.25 && ratio <= 4) within += share;
                // A loop, since one heavy triangle can pass several quantiles: a step from 0.2 to
                // 0.6 prints its ratio for both 0.25 and 0.5.
                while (q < std::size(quantiles) && seen >= quantiles[q]) {
                    std::printf(" %.2f |", ratio);
                    ++q;
                }
            }
            std::printf(" %.1f %% |\n", 100 * within);
        }
    }
    std::printf("\nOver %d seeds at each detail; each triangle weighted by its surface area.\n",
                seeds);
    return 0;
}
