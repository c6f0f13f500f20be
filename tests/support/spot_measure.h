// How much of the spots a mesh shows: the area and the separate pieces of a part whose
// triangles are the spots, and the same for a cap painted by a spot texture.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

#include "mesh/file_mesh.h"
#include "mesh/mesh.h"
#include "mesh/png.h"
#include "mesh/toadstool_mesh.h"

namespace zelkrin::internal {

inline double triangleArea(const Position& a, const Position& b, const Position& c) {
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
}

inline double surfaceArea(const Part& part) {
    double area = 0;
    for (size_t t = 0; t < triangleCount(part); ++t) {
        area += triangleArea(positionOf(part, part.indices[3 * t]),
                             positionOf(part, part.indices[3 * t + 1]),
                             positionOf(part, part.indices[3 * t + 2]));
    }
    return area;
}

// The spots part of a seed's generation-1 toadstool at a detail, welded on its own so that
// its pieces join where they meet.
inline Part cutSpots(const GrownToadstool& toadstool, std::uint32_t seed, int detail) {
    const Mesh mesh = buildToadstoolMesh(toadstool, seed, 1, 1.0, detail);
    return weldedMesh(Mesh{seed, 1, {mesh.parts[1]}}).parts[0];
}

// Pieces of triangles that share positions, by union-find over the positions.
inline int piecesOf(const Part& part) {
    std::map<Position, int> numbers;
    std::vector<int> parent;
    const auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (size_t t = 0; t < triangleCount(part); ++t) {
        int first = -1;
        for (int k = 0; k < 3; ++k) {
            const auto [at, added] =
                numbers.emplace(positionOf(part, part.indices[3 * t + k]), int(parent.size()));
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

// The pixels of a texture that show a spot, as a picture shows them: nearer white than the
// cap's colour, which is the colour of the picture's corner, outside the cap's disc.
class SpotPixels {
public:
    explicit SpotPixels(const Image& texture) : size_(texture.width), spot_(size_t(size_) * size_) {
        const std::uint8_t* cap = &texture.pixels[0];
        for (size_t i = 0; i < spot_.size(); ++i) {
            const std::uint8_t* p = &texture.pixels[3 * i];
            int toWhite = 0, toCap = 0;
            for (int k = 0; k < 3; ++k) {
                const int w = 255 - p[k], c = int(p[k]) - cap[k];
                toWhite += w * w;
                toCap += c * c;
            }
            spot_[i] = toWhite < toCap;
        }
        // Sums over the rectangles from the corner, to pass over triangles with no spot.
        sums_.assign(size_t(size_ + 1) * (size_ + 1), 0);
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                sums_[at(x + 1, y + 1)] = spot_[size_t(y) * size_ + x] + sums_[at(x, y + 1)] +
                                          sums_[at(x + 1, y)] - sums_[at(x, y)];
            }
        }
    }

    int size() const { return size_; }
    bool spot(int x, int y) const { return spot_[size_t(y) * size_ + x]; }
    // Spot pixels in columns [x0, x1) and rows [y0, y1).
    int countIn(int x0, int y0, int x1, int y1) const {
        return sums_[at(x1, y1)] - sums_[at(x0, y1)] - sums_[at(x1, y0)] + sums_[at(x0, y0)];
    }

    // Separate spots: pieces of spot pixels joined across their sides or corners.
    int islands() const {
        std::vector<char> seen(spot_.size(), 0);
        int count = 0;
        for (size_t start = 0; start < spot_.size(); ++start) {
            if (!spot_[start] || seen[start]) continue;
            ++count;
            std::vector<size_t> stack{start};
            seen[start] = 1;
            while (!stack.empty()) {
                const size_t i = stack.back();
                stack.pop_back();
                const int x = int(i % size_), y = int(i / size_);
                for (int ny = std::max(0, y - 1); ny <= std::min(size_ - 1, y + 1); ++ny) {
                    for (int nx = std::max(0, x - 1); nx <= std::min(size_ - 1, x + 1); ++nx) {
                        const size_t j = size_t(ny) * size_ + nx;
                        if (spot_[j] && !seen[j]) {
                            seen[j] = 1;
                            stack.push_back(j);
                        }
                    }
                }
            }
        }
        return count;
    }

private:
    size_t at(int x, int y) const { return size_t(y) * (size_ + 1) + x; }

    int size_;
    std::vector<char> spot_;
    std::vector<int> sums_;
};

// The area of a painted cap that its texture shows as spots: each spot pixel whose centre
// lies in a triangle's texture coordinates counts for its share of the triangle's texture
// area, times the triangle's area.
inline double paintedSpotArea(const Part& cap, const SpotPixels& spots) {
    const int n = spots.size();
    double area = 0;
    for (size_t t = 0; t < triangleCount(cap); ++t) {
        std::array<std::array<double, 2>, 3> uv;
        std::array<Position, 3> p;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = cap.indices[3 * t + k];
            uv[k] = {double(cap.uvs[2 * v]) * n, double(cap.uvs[2 * v + 1]) * n};
            p[k] = positionOf(cap, v);
        }
        const auto edge = [](const std::array<double, 2>& a, const std::array<double, 2>& b,
                             double x, double y) {
            return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        };
        const double twiceUvArea = edge(uv[0], uv[1], uv[2][0], uv[2][1]);
        if (twiceUvArea == 0) continue;
        const int x0 = std::max(0, int(std::floor(std::min({uv[0][0], uv[1][0], uv[2][0]}))));
        const int y0 = std::max(0, int(std::floor(std::min({uv[0][1], uv[1][1], uv[2][1]}))));
        const int x1 = std::min(n, int(std::ceil(std::max({uv[0][0], uv[1][0], uv[2][0]}))));
        const int y1 = std::min(n, int(std::ceil(std::max({uv[0][1], uv[1][1], uv[2][1]}))));
        if (x0 >= x1 || y0 >= y1 || spots.countIn(x0, y0, x1, y1) == 0) continue;
        int inside = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (!spots.spot(x, y)) continue;
                const double cx = x + 0.5, cy = y + 0.5;
                const double e0 = edge(uv[0], uv[1], cx, cy) * twiceUvArea;
                const double e1 = edge(uv[1], uv[2], cx, cy) * twiceUvArea;
                const double e2 = edge(uv[2], uv[0], cx, cy) * twiceUvArea;
                inside += e0 >= 0 && e1 >= 0 && e2 >= 0;
            }
        }
        area += triangleArea(p[0], p[1], p[2]) * inside / (std::abs(twiceUvArea) / 2);
    }
    return area;
}

}  // namespace zelkrin::internal
