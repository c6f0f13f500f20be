#include "model/painted_cap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelkrin::internal {

namespace {

// A facet splits where a spot's outline passes within half a radius of it: it has fine
// corners nearer a spot's centre than 1.5 radii and corners farther than 0.5 (the spot
// field is the distance to the nearest centre in radii, squared). Inside a spot, as
// outside, the texture is one colour, and a coarse facet shows it as well as fine ones.
constexpr float outlineFrom = 0.5f * 0.5f, outlineTo = 1.5f * 1.5f;

}  // namespace

int refinementFor(int detail) {
    int refinement = 1;
    while (detail * refinement < refinedDetail) refinement *= 2;
    return refinement;
}

std::vector<float> refinedParameters(const std::vector<float>& coarse, int refinement) {
    std::vector<float> fine;
    for (size_t i = 0; i + 1 < coarse.size(); ++i) {
        const double from = coarse[i], to = coarse[i + 1];
        fine.push_back(coarse[i]);
        for (int j = 1; j < refinement; ++j) {
            fine.push_back(float(from + (to - from) * j / refinement));
        }
    }
    fine.push_back(coarse.back());
    return fine;
}

namespace {

// The coarse facets of a painted cap, `sectors` around and `segments` along, marked split
// or not by [sector * segments + segment].
class FacetMarks {
public:
    FacetMarks(int sectors, int segments, int refinement, std::vector<char> split)
        : sectors_(sectors),
          segments_(segments),
          refinement_(refinement),
          split_(std::move(split)) {}
    FacetMarks(int sectors, int segments, int refinement)
        : FacetMarks(sectors, segments, refinement, std::vector<char>(size_t(sectors) * segments)) {
    }

    bool split(int s, int i) const { return isSplit(split_, sectors_, segments_, s, i); }
    int edges(int s, int i) const { return splitEdges(split_, sectors_, segments_, s, i); }
    // The facet's triangles as sweepPaintedCap draws them.
    size_t triangles(int s, int i) const {
        const size_t n = size_t(refinement_);
        const size_t atApex = i == 0 ? 1 : 0;  // its first corners are one point
        if (split(s, i)) return 2 * n * n - atApex * n;
        const int e = edges(s, i);
        const size_t splitCount = size_t((e & 1) + (e >> 1 & 1) + (e >> 2 & 1) + (e >> 3 & 1));
        return 2 + splitCount * (n - 1) - atApex;
    }
    size_t at(int s, int i) const { return size_t((s + sectors_) % sectors_) * segments_ + i; }

    // Splits facet (s, i) and, one after another, each whole facet that it leaves without a
    // fanCorner: the facets newly split.
    std::vector<size_t> splitWithNeighbours(int s, int i, int splittable) {
        std::vector<size_t> added;
        std::vector<std::pair<int, int>> pending = {{s, i}};
        while (!pending.empty()) {
            const int ps = (pending.back().first + sectors_) % sectors_;
            const int pi = pending.back().second;
            pending.pop_back();
            if (pi < 0 || pi >= splittable || split(ps, pi)) continue;
            const bool first = ps == (s + sectors_) % sectors_ && pi == i;
            if (!first && fanCorner(edges(ps, pi), pi == 0) >= 0) continue;
            split_[at(ps, pi)] = 1;
            added.push_back(at(ps, pi));
            for (const auto& [ds, di] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
                pending.push_back({ps + ds, pi + di});
            }
        }
        return added;
    }
    void unsplit(const std::vector<size_t>& facets) {
        for (size_t f : facets) split_[f] = 0;
    }
    // The facets and their neighbours, whose triangles a split may change.
    std::vector<size_t> around(const std::vector<size_t>& facets) const {
        std::vector<size_t> near;
        for (size_t f : facets) {
            const int s = int(f) / segments_, i = int(f) % segments_;
            near.push_back(f);
            for (const auto& [ds, di] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
                if (i + di >= 0 && i + di < segments_) near.push_back(at(s + ds, i + di));
            }
        }
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        return near;
    }
    const std::vector<char>& marks() const { return split_; }

private:
    int sectors_, segments_, refinement_;
    std::vector<char> split_;
};

// How near a spot's outline passes the facet of `refinement` x `refinement` fine facets
// from fine boundary b0 and fine sample j0, in radii; none (HUGE_VAL) unless it has fine
// corners nearer a spot's centre than 1.5 radii and corners farther than 0.5.
double outlineDistance(const float values[], int fineSamples, int refinement, int b0, int j0) {
    bool near = false, far = false;
    double nearest = HUGE_VAL;
    for (int b = b0; b <= b0 + refinement; ++b) {
        for (int j = j0; j <= j0 + refinement; ++j) {
            const float v = values[b * fineSamples + j];
            near = near || v < outlineTo;
            far = far || v > outlineFrom;
            nearest = std::min(nearest, std::abs(std::sqrt(double(v)) - 1));
        }
    }
    return near && far ? nearest : HUGE_VAL;
}

}  // namespace

std::vector<char> refinedFacets(int sectors, int samples, int refinement, const float values[],
                                size_t budget) {
    const int segments = samples - 1, fineSamples = refinement * segments + 1;
    FacetMarks marks(sectors, segments, refinement);
    if (refinement == 1) return marks.marks();  // the level is fine enough as it is
    // The last segment ends on the ring that the stem meets, which keeps its corners.
    const int splittable = segments - 1;
    std::vector<std::pair<double, size_t>> candidates;
    for (int s = 0; s < sectors; ++s) {
        for (int i = 0; i < splittable; ++i) {
            const double away =
                outlineDistance(values, fineSamples, refinement, refinement * s, refinement * i);
            if (away < HUGE_VAL) candidates.push_back({away, marks.at(s, i)});
        }
    }
    std::sort(candidates.begin(), candidates.end());
    // Each facet's triangles as the marks stand, and their sum.
    std::vector<size_t> cost(size_t(sectors) * segments);
    const auto costNow = [&](size_t f) {
        return marks.triangles(int(f) / segments, int(f) % segments);
    };
    size_t triangles = 0;
    for (size_t f = 0; f < cost.size(); ++f) triangles += cost[f] = costNow(f);
    for (const auto& [away, facet] : candidates) {
        if (marks.marks()[facet] != 0) continue;
        const std::vector<size_t> added =
            marks.splitWithNeighbours(int(facet) / segments, int(facet) % segments, splittable);
        const std::vector<size_t> changed = marks.around(added);
        size_t before = 0, after = 0;
        for (size_t f : changed) {
            before += cost[f];
            after += costNow(f);
        }
        if (triangles - before + after > budget) {
            marks.unsplit(added);
            continue;
        }
        triangles += after - before;
        for (size_t f : changed) cost[f] = costNow(f);
    }
    return marks.marks();
}

size_t paintedCapTriangles(const std::vector<char>& refined, int sectors, int samples,
                           int refinement) {
    const int segments = samples - 1;
    const FacetMarks marks(sectors, segments, refinement, refined);
    size_t triangles = 0;
    for (int s = 0; s < sectors; ++s) {
        for (int i = 0; i < segments; ++i) triangles += marks.triangles(s, i);
    }
    return triangles;
}

}  // namespace zelkrin::internal
