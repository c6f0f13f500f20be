// How much of the spots a coarse level keeps: for many seeds, the spots' area at each detail
// against detail 256's, and how many separate spots show (pieces of the spots part joined
// by shared positions) against detail 256's. Prints a Markdown table.
//   spot_area [SEEDS]
#include <zelkrin/zelkrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <vector>

namespace {

using Position = std::array<float, 3>;

const zelkrin::Part& spotsOf(const zelkrin::Mesh& mesh) {
    return mesh.parts[1];
}

Position positionOf(const zelkrin::Part& part, std::uint32_t v) {
    return {part.positions[3 * v], part.positions[3 * v + 1], part.positions[3 * v + 2]};
}

double areaOf(const zelkrin::Part& part) {
    double area = 0;
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        const Position a = positionOf(part, part.indices[t]);
        const Position b = positionOf(part, part.indices[t + 1]);
        const Position c = positionOf(part, part.indices[t + 2]);
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
    }
    return area;
}

// Pieces of triangles that share positions, by union-find over the positions.
int piecesOf(const zelkrin::Part& part) {
    std::map<Position, int> numbers;
    std::vector<int> parent;
    const auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        int first = -1;
        for (int k = 0; k < 3; ++k) {
            const auto [at, added] =
                numbers.emplace(positionOf(part, part.indices[t + k]), int(parent.size()));
            if (added) parent.push_back(at->second);
            if (first < 0) {
                first = find(at->second);
            } else {
                parent[find(at->second)] = first;
            }
        }
    }
    int pieces = 0;
    for (int x = 0; x < int(parent.size()); ++x) pieces += find(x) == x;
    return pieces;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int details[] = {8, 16, 32, 64, 128};
    std::map<int, std::vector<double>> shares;
    std::map<int, int> fewer;
    for (int n = 0; n < seeds; ++n) {
        const zelkrin::Toadstool t = zelkrin::grow(std::uint32_t(n) * 2654435761u, 1);
        const zelkrin::Part fine = spotsOf(zelkrin::buildMesh(t, {1.0, 256}));
        const double area = areaOf(fine);
        const int pieces = piecesOf(fine);
        for (int detail : details) {
            const zelkrin::Part spots = spotsOf(zelkrin::buildMesh(t, {1.0, detail}));
            shares[detail].push_back(areaOf(spots) / area);
            fewer[detail] += piecesOf(spots) < pieces;
        }
    }
    std::printf(
        "| detail | spots' area against detail 256: least | 5 %% | median | mean | "
        "seeds with fewer separate spots |\n|---:|---:|---:|---:|---:|---:|\n");
    for (int detail : details) {
        const std::vector<double>& s = shares[detail];
        std::printf("| %d | %.3f | %.3f | %.3f | %.3f | %d of %d |\n", detail,
                    *std::min_element(s.begin(), s.end()), quantile(s, 0.05), quantile(s, 0.5),
                    std::accumulate(s.begin(), s.end(), 0.0) / double(s.size()), fewer[detail],
                    seeds);
    }
    return 0;
}
