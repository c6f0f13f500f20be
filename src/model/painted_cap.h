// A painted cap at a coarse detail, refined where its spots are: the texture draws the
// spots wherever the surface is, so a coarse level whose facets cut inside the true cap
// shows them a few pixels off, and a spot seen edge-on at the outline mostly gone. Facets
// that a spot's outline passes near are each split into refinement x refinement facets on
// the true surface, as fine as the viewer's detail; a facet beside them takes the split
// points of the edges they share, so that the surface stays closed; the rest stay whole.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The edges of coarse facet (s, i) that it shares with split neighbours, as bits 1 << e:
// edge 0 towards the apex, 1 towards the next sector, 2 away from the apex, 3 towards the
// sector before.
inline int splitEdges(const std::vector<char>& refined, int sectors, int segments, int s, int i) {
    return isSplit(refined, sectors, segments, s, i - 1) |
           isSplit(refined, sectors, segments, s + 1, i) << 1 |
           isSplit(refined, sectors, segments, s, i + 1) << 2 |
           isSplit(refined, sectors, segments, s - 1, i) << 3;
}

// The corner that a whole facet with split edges `edges` is drawn from, as a fan through
// the split edges' points: one that no split edge ends at, the corner across from the first
// split edge if it may be; and at the apex, where C0 and C1 are one point, not C1 beside a
// split edge 3 nor C0 beside a split edge 1, whose points lie on a meridian through it. -1
// where none may be (split edges across from each other, three or four, or two at the
// apex): such a facet is split too.
inline int fanCorner(int edges, bool atApex) {
    int first = 0;
    while (first < 3 && (edges >> first & 1) == 0) ++first;
    for (int k = 2; k < 6; ++k) {
        const int c = (first + k) % 4;
        const bool touched = (edges >> c & 1) != 0 || (edges >> ((c + 3) % 4) & 1) != 0;
        const bool onMeridian =
            atApex && ((c == 1 && (edges & 8) != 0) || (c == 0 && (edges & 2) != 0));
        if (!touched && !onMeridian) return c;
    }
    return -1;
}

// What the painted cap is swept from.
struct PaintedCapView {
    Sweep coarse;      // the level's own sectors and samples
    Sweep fine;        // refinement() times as many segments of each, through the same corners
    CapGridView grid;  // the fine sweep's corners and texture coordinates
    const std::vector<char>* refined;  // each coarse facet's, as isSplit reads them

    int refinement() const { return fine.sectors / coarse.sectors; }
};

// Marks the coarse facets to split: of those that a spot's outline passes within half a
// radius of, by the spot field at their fine corners (`values`), the nearest the outlines
// first, each with every whole facet that its split neighbours would leave without a
// fanCorner; for as long as the cap's triangles stay within `budget`. The last segment,
// which meets the stem, stays whole.
std::vector<char> refinedFacets(int sectors, int samples, int refinement, const float values[],
                                size_t budget = SIZE_MAX);

// The triangles that sweepPaintedCap draws with those marks: a split facet's n x n fine
// facets, two each; a whole one two, and n - 1 more for each split edge; each a triangle
// fewer for each fine facet whose corners meet at the apex.
size_t paintedCapTriangles(const std::vector<char>& refined, int sectors, int samples,
                           int refinement);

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

// Coarse facet (sector s, segment i) whole, with the points that its split neighbours put
// on the edges they share (`edges`, as splitEdges gives them): a fan from fanCorner.
template <typename Sink>
void borderingFacet(Sink& sink, const PaintedCapView& cap, int s, int i, int edges) {
    const int n = cap.refinement();
    const int b0 = n * s, b1 = n * (s + 1), i0 = n * i, i1 = n * (i + 1);
    // C0, C1 on sample i, C2, C3 on sample i + 1.
    const int corners[4] = {at(cap, b0, i0), at(cap, b1, i0), at(cap, b1, i1), at(cap, b0, i1)};
    float normal[3];
    facetNormal(cap.coarse.cap, cap.coarse.angles[s], i, normal);
    if (edges == 0) return wholeFacet(sink, cap, corners, normal);
    const int c = fanCorner(edges, i == 0);
    sink.begin(Primitive::triangleFan);
    sink.normal(normal);
    vertex(sink, cap, corners[c]);
    for (int k = 1; k < 4; ++k) {
        const int e = (c + k) % 4;  // from corner e to corner e + 1
        vertex(sink, cap, corners[e]);
        for (int step = 1; (edges >> e & 1) != 0 && step < n; ++step) {
            const int point[4] = {at(cap, b0 + step, i0), at(cap, b1, i0 + step),
                                  at(cap, b1 - step, i1), at(cap, b0, i1 - step)};
            vertex(sink, cap, point[e]);
        }
    }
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
            painted::borderingFacet(sink, cap, s, i,
                                    splitEdges(*cap.refined, sectors, segments, s, i));
        }
    }
}

}  // namespace zelkrin::internal
