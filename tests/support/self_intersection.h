// Whether a mesh's surface crosses itself: pairs of triangles, of any parts, whose interiors
// pass through each other. Triangles that share a corner's bits, as welded neighbours do,
// are never counted; triangles that only touch (a corner or an edge lying on the other)
// are not either. Candidates are found through a grid of cells about a triangle wide.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh.h"

namespace zelkrin::internal {

namespace crossing {

using Point = std::array<double, 3>;

struct Triangle {
    std::array<Position, 3> corners;  // the file's bits, which say which corners are shared
    std::array<Point, 3> p;
    Point low, high;
};

inline Point minus(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double dot(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline bool sharesACorner(const Triangle& a, const Triangle& b) {
    for (const Position& p : a.corners) {
        for (const Position& q : b.corners) {
            if (p == q) return true;
        }
    }
    return false;
}

// The signed distances (times the normal's length) of t's corners from the plane of `of`.
inline std::array<double, 3> sides(const Triangle& of, const Triangle& t) {
    const Point n = cross(minus(of.p[1], of.p[0]), minus(of.p[2], of.p[0]));
    std::array<double, 3> d;
    for (int k = 0; k < 3; ++k) d[k] = dot(n, minus(t.p[k], of.p[0]));
    return d;
}

inline bool straddles(const std::array<double, 3>& d) {
    const bool above = d[0] > 0 || d[1] > 0 || d[2] > 0;
    const bool below = d[0] < 0 || d[1] < 0 || d[2] < 0;
    return above && below;
}

// The span along `direction` of the segment where t meets the other plane (t's corners at
// signed distances d from it).
inline std::array<double, 2> span(const Triangle& t, const std::array<double, 3>& d,
                                  const Point& direction) {
    double low = HUGE_VAL, high = -HUGE_VAL;
    const auto take = [&](const Point& p) {
        const double at = dot(direction, p);
        low = std::min(low, at);
        high = std::max(high, at);
    };
    for (int k = 0; k < 3; ++k) {
        const int next = (k + 1) % 3;
        if (d[k] == 0) take(t.p[k]);
        if ((d[k] < 0 && d[next] > 0) || (d[k] > 0 && d[next] < 0)) {
            const double f = d[k] / (d[k] - d[next]);
            take({t.p[k][0] + f * (t.p[next][0] - t.p[k][0]),
                  t.p[k][1] + f * (t.p[next][1] - t.p[k][1]),
                  t.p[k][2] + f * (t.p[next][2] - t.p[k][2])});
        }
    }
    return {low, high};
}

// The area that two triangles of one plane share, projected along the plane's largest
// normal component: one clipped by the other's edges.
inline double sharedPlaneArea(const Triangle& a, const Triangle& b) {
    const Point n = cross(minus(a.p[1], a.p[0]), minus(a.p[2], a.p[0]));
    int drop = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::abs(n[k]) > std::abs(n[drop])) drop = k;
    }
    const int x = (drop + 1) % 3, y = (drop + 2) % 3;
    using Flat = std::array<double, 2>;
    const auto flat = [&](const Triangle& t) {
        std::vector<Flat> f = {
            {t.p[0][x], t.p[0][y]}, {t.p[1][x], t.p[1][y]}, {t.p[2][x], t.p[2][y]}};
        const double turn =
            (f[1][0] - f[0][0]) * (f[2][1] - f[0][1]) - (f[2][0] - f[0][0]) * (f[1][1] - f[0][1]);
        if (turn < 0) std::swap(f[1], f[2]);
        return f;
    };
    std::vector<Flat> polygon = flat(a);
    const std::vector<Flat> clip = flat(b);
    for (int e = 0; e < 3 && !polygon.empty(); ++e) {
        const Flat& p = clip[e];
        const Flat& q = clip[(e + 1) % 3];
        const auto side = [&](const Flat& r) {
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
        };
        std::vector<Flat> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Flat& r = polygon[i];
            const Flat& s = polygon[(i + 1) % polygon.size()];
            const double sr = side(r), ss = side(s);
            if (sr >= 0) kept.push_back(r);
            if ((sr > 0 && ss < 0) || (sr < 0 && ss > 0)) {
                const double f = sr / (sr - ss);
                kept.push_back({r[0] + f * (s[0] - r[0]), r[1] + f * (s[1] - r[1])});
            }
        }
        polygon = kept;
    }
    double area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Flat& r = polygon[i];
        const Flat& s = polygon[(i + 1) % polygon.size()];
        area += r[0] * s[1] - s[0] * r[1];
    }
    return 0.5 * area;
}

// Whether the interiors of two triangles that share no corner pass through each other:
// each has corners strictly on both sides of the other's plane, and the segments where they
// meet the line of the two planes overlap; or, in one plane, they share some area.
inline bool cross(const Triangle& a, const Triangle& b, double length) {
    const std::array<double, 3> db = sides(a, b), da = sides(b, a);
    const bool flat = db[0] == 0 && db[1] == 0 && db[2] == 0;
    if (flat) return sharedPlaneArea(a, b) > 1e-12 * length * length;
    if (!straddles(db) || !straddles(da)) return false;
    const Point direction = cross(cross(minus(a.p[1], a.p[0]), minus(a.p[2], a.p[0])),
                                  cross(minus(b.p[1], b.p[0]), minus(b.p[2], b.p[0])));
    const double unit = std::sqrt(dot(direction, direction));
    if (unit == 0) return false;
    const std::array<double, 2> sa = span(a, da, direction), sb = span(b, db, direction);
    return std::min(sa[1], sb[1]) - std::max(sa[0], sb[0]) > 1e-12 * length * unit;
}

}  // namespace crossing

// A pair of crossing triangles: part and triangle number of each.
struct CrossingPair {
    size_t partA, triangleA, partB, triangleB;
};

// Every pair of the mesh's triangles that cross, as crossing::cross decides.
inline std::vector<CrossingPair> crossingPairs(const Mesh& mesh) {
    using namespace crossing;
    std::vector<Triangle> triangles;
    std::vector<std::array<size_t, 2>> origin;
    Point low = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t part = 0; part < mesh.parts.size(); ++part) {
        const Part& p = mesh.parts[part];
        for (size_t t = 0; t < triangleCount(p); ++t) {
            Triangle tri;
            tri.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
            tri.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            for (int k = 0; k < 3; ++k) {
                tri.corners[k] = positionOf(p, p.indices[3 * t + k]);
                for (int c = 0; c < 3; ++c) {
                    tri.p[k][c] = tri.corners[k][c];
                    tri.low[c] = std::min(tri.low[c], tri.p[k][c]);
                    tri.high[c] = std::max(tri.high[c], tri.p[k][c]);
                }
            }
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], tri.low[c]);
                high[c] = std::max(high[c], tri.high[c]);
            }
            triangles.push_back(tri);
            origin.push_back({part, t});
        }
    }
    std::vector<CrossingPair> pairs;
    if (triangles.empty()) return pairs;
    double length = 0;
    for (int c = 0; c < 3; ++c) length = std::max(length, high[c] - low[c]);
    // Cells as wide as a typical triangle: the mean of their largest extents.
    double mean = 0;
    for (const Triangle& t : triangles) {
        mean += std::max({t.high[0] - t.low[0], t.high[1] - t.low[1], t.high[2] - t.low[2]});
    }
    mean /= double(triangles.size());
    const double cell = std::max(mean, 1e-9 * length);
    using Cell = std::array<long long, 3>;
    const auto cellOf = [&](const Point& p) {
        return Cell{(long long)std::floor((p[0] - low[0]) / cell),
                    (long long)std::floor((p[1] - low[1]) / cell),
                    (long long)std::floor((p[2] - low[2]) / cell)};
    };
    const auto key = [](const Cell& c) { return (c[0] * 1000003LL + c[1]) * 1000003LL + c[2]; };
    // Each triangle in every cell its box reaches, sorted by cell.
    std::vector<std::pair<long long, std::uint32_t>> inCells;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Cell from = cellOf(triangles[i].low), to = cellOf(triangles[i].high);
        for (long long x = from[0]; x <= to[0]; ++x) {
            for (long long y = from[1]; y <= to[1]; ++y) {
                for (long long z = from[2]; z <= to[2]; ++z) {
                    inCells.push_back({key({x, y, z}), std::uint32_t(i)});
                }
            }
        }
    }
    std::sort(inCells.begin(), inCells.end());
    for (size_t first = 0, end; first < inCells.size(); first = end) {
        const long long at = inCells[first].first;
        for (end = first; end < inCells.size() && inCells[end].first == at;) ++end;
        for (size_t m = first; m < end; ++m) {
            for (size_t n = m + 1; n < end; ++n) {
                const Triangle& a = triangles[inCells[m].second];
                const Triangle& b = triangles[inCells[n].second];
                // Boxes that meet, tried only in the cell of the corner where they start to.
                Point start;
                bool apart = false;
                for (int c = 0; c < 3; ++c) {
                    start[c] = std::max(a.low[c], b.low[c]);
                    apart = apart || start[c] > std::min(a.high[c], b.high[c]);
                }
                if (apart || key(cellOf(start)) != at) continue;
                if (sharesACorner(a, b) || !cross(a, b, length)) continue;
                const auto& oa = origin[inCells[m].second];
                const auto& ob = origin[inCells[n].second];
                pairs.push_back({oa[0], oa[1], ob[0], ob[1]});
            }
        }
    }
    return pairs;
}

// The first crossing pair as a message: the parts and a corner of each.
inline std::string crossingText(const Mesh& mesh, const std::vector<CrossingPair>& pairs) {
    if (pairs.empty()) return "no crossing";
    const CrossingPair& c = pairs.front();
    const auto corner = [&](size_t part, size_t t) {
        const Position p = positionOf(mesh.parts[part], mesh.parts[part].indices[3 * t]);
        return mesh.parts[part].name + " (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) +
               ", " + std::to_string(p[2]) + ")";
    };
    return std::to_string(pairs.size()) + " crossing pairs, the first " +
           corner(c.partA, c.triangleA) + " and " + corner(c.partB, c.triangleB);
}

}  // namespace zelkrin::internal
