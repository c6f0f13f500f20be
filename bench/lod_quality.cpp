// Levels of detail against simplification: for a few seeds, each detail's mesh and
// meshopt_simplify of the detail-512 mesh brought down to the same number of triangles,
// each measured by its symmetric mean and Hausdorff distance from the detail-512 surface,
// sampled evenly over both surfaces. Prints a Markdown table.
//   lod_quality [SAMPLES]
#include <meshoptimizer.h>
#include <zelkrin/zelkrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using Point = std::array<double, 3>;

// Holds two coarse versions of a toadstool, one built at a lower detail and one simplified,
// against the detail-512 surface. For each seed, main welds the fine mesh into a Surface, builds
// one DistanceTo grid over it and draws one set of samples; both candidates at each detail are
// measured with that same grid and those same points. between() covers the way back with a second
// grid over the candidate. Results gather in one Row per detail, already divided by the number of
// seeds.
struct Surface {
    std::vector<float> positions;  // x y z each
    std::vector<unsigned> indices;

    Point point(unsigned i) const {
        return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
    }
    size_t triangles() const { return indices.size() / 3; }
};

// The mesh's parts as one indexed surface, each position once by its bits, as a simplifier
// needs them.
Surface surfaceOf(const zelkrin::Mesh& mesh) {
    Surface surface;
    std::map<std::array<float, 3>, unsigned> numbers;
    for (const zelkrin::Part& part : mesh.parts) {
        for (std::uint32_t i : part.indices) {
            const std::array<float, 3> p = {part.positions[3 * i], part.positions[3 * i + 1],
                                            part.positions[3 * i + 2]};
            // The size is read before the insertion, so a new position gets the next free number,
            // which is also its place in positions; a repeat returns the number it already had.
            // Points A, B, A become indices 0, 1, 0.
            const auto [found, added] = numbers.emplace(p, unsigned(numbers.size()));
            if (added) surface.positions.insert(surface.positions.end(), p.begin(), p.end());
            surface.indices.push_back(found->second);
        }
    }
    return surface;
}

Surface simplified(const Surface& surface, size_t triangles) {
    // All positions are kept, so the indices stay valid even if some vertices are no longer used.
    // The index buffer starts at the input's size because meshopt_simplify may need that much
    // room.
    Surface result{surface.positions, std::vector<unsigned>(surface.indices.size())};
    // The target is in indices, three to a triangle. The error limit of 1.0 is relative to the
    // mesh's extent, loose enough to leave the stopping to the count. The topology can still stop
    // it early, so the result may hold more triangles than asked for.
    const size_t count =
        meshopt_simplify(result.indices.data(), surface.indices.data(), surface.indices.size(),
                         surface.positions.data(), surface.positions.size() / 3, 3 * sizeof(float),
                         3 * triangles, 1.0f);
    result.indices.resize(count);
    return result;
}

Point minus(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Point along(const Point& a, const Point& d, double t) {
    return {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
}

// The point of triangle abc nearest p (Ericson, Real-Time Collision Detection, 5.1.5).
Point closestOnTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
    const Point ab = minus(b, a), ac = minus(c, a), ap = minus(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Point bp = minus(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of ab, so the quotient is how far along the edge p projects.
    // With ab 2 long and p projecting 0.5 from a, d1 = 1 and d3 = -3, giving 0.25.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return along(a, ab, d1 / (d1 - d3));
    const Point cp = minus(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return along(a, ac, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    // Edge bc needs no new dot products: d4 - d3 is bc with bp, d5 - d6 is cb with cp, and their
    // sum is the squared length of bc.
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        return along(b, minus(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Here p projects inside the triangle, and va, vb, vc are its unscaled weights for a, b, c.
    // The variable holds the reciprocal of their sum, hence the multiplications below.
    const double denominator = 1 / (va + vb + vc);
    return along(along(a, ab, vb * denominator), ac, vc * denominator);
}

// Distances to a surface, through a grid of cells that lists the triangles whose bounds
// reach into each.
class DistanceTo {
public:
    // Keeps a reference to the surface, not a copy, so the surface must outlive this object.
    explicit DistanceTo(const Surface& surface) : surface_(surface) {
        low_ = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        Point high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (size_t i = 0; i < surface.positions.size(); ++i) {
            low_[i % 3] = std::min(low_[i % 3], double(surface.positions[i]));
            high[i % 3] = std::max(high[i % 3], double(surface.positions[i]));
        }
        const double extent = std::max({high[0] - low_[0], high[1] - low_[1], high[2] - low_[2]});
        // The longest side gets about as many cells as the cube root of the triangle count: 10 for
        // 1000 triangles. The lower bound of 1 keeps the divisor above zero.
        cell_ = extent / std::max(1.0, std::cbrt(double(surface.triangles())));
        for (size_t t = 0; t < surface.triangles(); ++t) {
            std::array<long, 3> from, to;
            for (int k = 0; k < 3; ++k) {
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                for (int c = 0; c < 3; ++c) {
                    const double v = surface.positions[3 * surface.indices[3 * t + c] + k];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                from[k] = cellOf(lo, k);
                to[k] = cellOf(hi, k);
            }
            // A triangle is listed in every cell its bounding box touches. Meeting it twice in a
            // query costs time but changes nothing, since the query takes a minimum.
            for (long x = from[0]; x <= to[0]; ++x)
                for (long y = from[1]; y <= to[1]; ++y)
                    for (long z = from[2]; z <= to[2]; ++z) cells_[key(x, y, z)].push_back(t);
        }
    }

    // Searches ring by ring from the cell of p until the best distance rules out the next ring.
    // With cells of size 1 and a best of 0.7 after ring 0, ring 1 is searched because 0.7 > 0, but
    // ring 2 is not because 0.7 < 1. If no triangle is met, the answer is HUGE_VAL.
    double operator()(const Point& p) const {
        const std::array<long, 3> home = {cellOf(p[0], 0), cellOf(p[1], 1), cellOf(p[2], 2)};
        double best = HUGE_VAL;
        // Ring r holds the cells r steps away; none of them is nearer than (r - 1) cells.
        for (long r = 0; r < 4096 && best > (r - 1) * cell_; ++r) {
            for (long x = -r; x <= r; ++x)
                for (long y = -r; y <= r; ++y)
                    for (long z = -r; z <= r; ++z) {
                        // Only the shell of the cube is new, the inside was searched at smaller r:
                        // for r = 1, 26 of 27 cells.
                        if (std::max({std::labs(x), std::labs(y), std::labs(z)}) != r) continue;
                        const auto found = cells_.find(key(home[0] + x, home[1] + y, home[2] + z));
                        if (found == cells_.end()) continue;
                        for (size_t t : found->second) best = std::min(best, distance(p, t));
                    }
        }
        return best;
    }

private:
    // Floor and not a plain cast, because a query point may lie below low_: -0.5 must land in cell
    // -1, where truncation would give cell 0.
    long cellOf(double v, int k) const { return long(std::floor((v - low_[k]) / cell_)); }
    // Packs the low 20 bits of each cell number, so -1 becomes 0xfffff. Cells 2^20 apart on an
    // axis share a key, which only adds candidates to a lookup, each still measured exactly.
    static long long key(long x, long y, long z) {
        return (long long)(x & 0xfffff) << 40 | (long long)(y & 0xfffff) << 20 | (z & 0xfffff);
    }
    double distance(const Point& p, size_t t) const {
        const Point q = closestOnTriangle(p, surface_.point(surface_.indices[3 * t]),
                                          surface_.point(surface_.indices[3 * t + 1]),
                                          surface_.point(surface_.indices[3 * t + 2]));
        const Point d = minus(p, q);
        return std::sqrt(dot(d, d));
    }

    const Surface& surface_;
    Point low_;
    double cell_;
    std::unordered_map<long long, std::vector<size_t>> cells_;
};

// Points spread evenly over the surface: a triangle by its area, then a point in it.
std::vector<Point> samples(const Surface& surface, int count, std::mt19937& random) {
    // Running totals of twice each triangle's area; the factor drops out because the draw is
    // scaled by the same total.
    std::vector<double> cumulative;
    double total = 0;
    for (size_t t = 0; t < surface.triangles(); ++t) {
        const Point a = surface.point(surface.indices[3 * t]);
        const Point u = minus(surface.point(surface.indices[3 * t + 1]), a);
        const Point v = minus(surface.point(surface.indices[3 * t + 2]), a);
        const Point n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
        total += std::sqrt(dot(n, n));
        cumulative.push_back(total);
    }
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        // Picks a triangle in proportion to its area: with totals 1 and 4, a draw of 0.5 becomes 2
        // and selects triangle 1, which owns the stretch from 1 to 4.
        const size_t t =
            std::lower_bound(cumulative.begin(), cumulative.end(), unit(random) * total) -
            cumulative.begin();
        double s = unit(random), r = unit(random);
        // s and r span a parallelogram. The half beyond the diagonal is folded back onto the
        // triangle, so 0.8 and 0.6 become 0.2 and 0.4.
        if (s + r > 1) s = 1 - s, r = 1 - r;
        const Point a = surface.point(surface.indices[3 * t]);
        points.push_back(along(along(a, minus(surface.point(surface.indices[3 * t + 1]), a), s),
                               minus(surface.point(surface.indices[3 * t + 2]), a), r));
    }
    return points;
}

struct Distances {
    double mean = 0, hausdorff = 0;
};

// Symmetric: the mean of both directions' means, the larger of their largest.
Distances between(const Surface& a, const DistanceTo& toA, const std::vector<Point>& onA,
                  const Surface& b, const std::vector<Point>& onB) {
    const DistanceTo toB(b);
    (void)a;
    Distances d;
    double sums[2] = {0, 0};
    for (const Point& p : onA) {
        const double e = toB(p);
        sums[0] += e;
        d.hausdorff = std::max(d.hausdorff, e);
    }
    for (const Point& p : onB) {
        const double e = toA(p);
        sums[1] += e;
        d.hausdorff = std::max(d.hausdorff, e);
    }
    d.mean = (sums[0] / onA.size() + sums[1] / onB.size()) / 2;
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::uint32_t seeds[] = {1797933600u, 7u, 31337u, 4294967295u, 100u};
    const int details[] = {16, 32, 64, 128, 256};
    struct Row {
        double ours = 0, theirs = 0, oursMean = 0, oursMax = 0, theirsMean = 0, theirsMax = 0;
    };
    std::map<int, Row> rows;
    for (std::uint32_t seed : seeds) {
        const zelkrin::Toadstool t = zelkrin::grow(seed, 1);
        const Surface reference = surfaceOf(zelkrin::buildMesh(t, {1.0, 512}));
        const DistanceTo toReference(reference);
        // One generator serves the whole seed, so the samples at one detail depend on the draws
        // before it; reordering the details changes the figures.
        std::mt19937 random(seed);
        const std::vector<Point> onReference = samples(reference, count, random);
        for (int detail : details) {
            const Surface ours = surfaceOf(zelkrin::buildMesh(t, {1.0, detail}));
            const Surface theirs = simplified(reference, ours.triangles());
            const Distances o =
                between(reference, toReference, onReference, ours, samples(ours, count, random));
            const Distances s = between(reference, toReference, onReference, theirs,
                                        samples(theirs, count, random));
            Row& row = rows[detail];
            const double n = std::size(seeds);
            row.ours += ours.triangles() / n;
            row.theirs += theirs.triangles() / n;
            row.oursMean += o.mean / n;
            // Ends as the average of the seeds' Hausdorff distances, not the largest among them.
            row.oursMax += o.hausdorff / n;
            row.theirsMean += s.mean / n;
            row.theirsMax += s.hausdorff / n;
        }
    }
    std::printf(
        "| detail | triangles | mean distance | Hausdorff | meshopt_simplify triangles "
        "| its mean distance | its Hausdorff |\n|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& [detail, r] : rows) {
        std::printf("| %d | %.0f | %.4f | %.4f | %.0f | %.4f | %.4f |\n", detail, r.ours,
                    r.oursMean, r.oursMax, r.theirs, r.theirsMean, r.theirsMax);
    }
    std::printf(
        "\nDistances in the toadstool's units (it stands 10 tall), averaged over %zu seeds "
        "of %d samples on each surface.\n",
        std::size(seeds), count);
    return 0;
}
