// A painted cap at a coarse detail, refined where its spots are: the texture draws the
// spots wherever the surface is, so a coarse level whose facets cut inside the true cap
// shows them a few pixels off, and a spot seen edge-on at the outline mostly gone. Facets
// that a spot's outline passes near are each split into refinement x refinement facets on
// the true surface, as fine as the viewer's detail; a facet beside them takes the split
// points of the edge they share, so that the surface stays closed; the rest stay whole.
#pragma once

#include <vector>

#include "model/sweep.h"

namespace zelkrin::internal {

// The detail that split facets reach, the viewer's: the level's detail times the
// refinement is at least this.
constexpr int refinedDetail = sectorCount;

// 1 from refinedDetail up; below it the least power of two that reaches it.
int refinementFor(int detail);

// The parameters of `coarse` with each segment split into `refinement` equal ones.
std::vector<float> refinedParameters(const std::vector<float>& coarse, int refinement);

// Whether coarse facet (sector s, segment i) is split, of `sectors` around and `segments`
// along in `refined`, by [sector * segments + segment]; the sectors wrap round, and there
// is no facet before the first segment or after the last.
inline bool isSplit(const std::vector<char>& refined, int sectors, int segments, int s, int i) {
    return i >= 0 && i < segments && refined[size_t((s + sectors) % sectors) * segments + i] != 0;
}

// What the painted cap is swept from.
struct PaintedCapView {
    Sweep coarse;      // the level's own sectors and samples
    Sweep fine;        // refinement() times as many segments of each, through the same corners
    CapGridView grid;  // the fine sweep's corners and texture coordinates
    const std::vector<char>* refined;  // each coarse facet's, as isSplit reads them

    int refinement() const { return fine.sectors / coarse.sectors; }
};

// Marks the coarse facets to split: those that a spot's outline passes within half a
// radius of, by the spot field at their fine corners (`values`); then each facet that
// would otherwise have split neighbours on two sides or more, so that a whole facet borders
// split ones along one edge at most. The last segment, which meets the stem, stays whole.
std::vector<char> refinedFacets(int sectors, int samples, int refinement, const float values[]);

namespace painted {

// Fine grid corner (boundary b, sample i) of the view.
inline int at(const PaintedCapView& cap, int boundary, int sample) {
    return boundary * cap.fine.cap.samples + sample;
}

template <typename Sink>
void vertex(Sink& sink, const PaintedCapView& cap, int corner) {
    sink.vertex(&cap.grid.points[3 * corner], &cap.grid.uvs[2 * corner]);
}

// A whole facet of four fine corners C0 ... C3, as the clipper draws one clear of the spots.
template <typename Sink>
void wholeFacet(Sink& sink, const PaintedCapView& cap, const int corners[4],
                const float normal[3]) {
    float points[12], uvs[8];
    const float values[4] = {farFromSpots, farFromSpots, farFromSpots, farFromSpots};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 3; ++k) points[3 * c + k] = cap.grid.points[3 * corners[c] + k];
        for (int k = 0; k < 2; ++k) uvs[2 * c + k] = cap.grid.uvs[2 * corners[c] + k];
    }
    drawClippedFacet(sink, points, normal, 0, values, uvs);
}

// Coarse facet (sector s, segment i) split into n x n fine facets, each with its own normal.
template <typename Sink>
void splitFacet(Sink& sink, const PaintedCapView& cap, int s, int i) {
    const int n = cap.refinement();
    for (int a = n * s; a < n * (s + 1); ++a) {
        for (int j = n * i; j < n * (i + 1); ++j) {
            const int corners[4] = {at(cap, a, j), at(cap, a + 1, j), at(cap, a + 1, j + 1),
                                    at(cap, a, j + 1)};
            float normal[3];
            facetNormal(cap.fine.cap, cap.fine.angles[a], j, normal);
            wholeFacet(sink, cap, corners, normal);
        }
    }
}

// Coarse facet (sector s, segment i) whole, with the points of edge `e` (from Ce to Ce+1,
// or none where e is 4) that a split neighbour puts there: a fan from the corner across
// from that edge.
template <typename Sink>
void borderingFacet(Sink& sink, const PaintedCapView& cap, int s, int i, int e) {
    const int n = cap.refinement();
    const int b0 = n * s, b1 = n * (s + 1), i0 = n * i, i1 = n * (i + 1);
    // C0, C1 on sample i, C2, C3 on sample i + 1.
    const int corners[4] = {at(cap, b0, i0), at(cap, b1, i0), at(cap, b1, i1), at(cap, b0, i1)};
    float normal[3];
    facetNormal(cap.coarse.cap, cap.coarse.angles[s], i, normal);
    if (e == 4) return wholeFacet(sink, cap, corners, normal);
    sink.begin(Primitive::triangleFan);
    sink.normal(normal);
    vertex(sink, cap, corners[(e + 2) % 4]);
    vertex(sink, cap, corners[(e + 3) % 4]);
    vertex(sink, cap, corners[e]);
    for (int step = 1; step < n; ++step) {
        const int point[4] = {at(cap, b0 + step, i0), at(cap, b1, i0 + step),
                              at(cap, b1 - step, i1), at(cap, b0, i1 - step)};
        vertex(sink, cap, point[e]);
    }
    vertex(sink, cap, corners[(e + 1) % 4]);
    sink.end();
}

}  // namespace painted

// Every facet of the painted cap, sector by sector, to a sink that takes texture coordinates.
template <typename Sink>
void sweepPaintedCap(Sink& sink, const PaintedCapView& cap) {
    const int sectors = cap.coarse.sectors, segments = cap.coarse.cap.samples - 1;
    const auto split = [&](int sector, int segment) {
        return isSplit(*cap.refined, sectors, segments, sector, segment);
    };
    for (int s = 0; s < sectors; ++s) {
        for (int i = 0; i < segments; ++i) {
            if (split(s, i)) {
                painted::splitFacet(sink, cap, s, i);
                continue;
            }
            // Edge e's neighbour: below, the next sector, above, the sector before.
            const bool beside[4] = {split(s, i - 1), split(s + 1, i), split(s, i + 1),
                                    split(s - 1, i)};
            int e = 0;
            while (e < 4 && !beside[e]) ++e;
            painted::borderingFacet(sink, cap, s, i, e);
        }
    }
}

}  // namespace zelkrin::internal
