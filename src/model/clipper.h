// Cuts one cap facet along the spot boundary, as one marching-squares cell: pass 0
// keeps the part outside every spot, pass 1 the part inside; together they cover the
// facet exactly once and share the same cut.
#pragma once

#include <type_traits>
#include <utility>

#include "model/primitive.h"
#include "model/spots.h"

namespace zelkrin::internal {

// The points a piece is built from: the four corners, then the crossing point of each edge.
// Edge e runs from corner e to corner (e + 1) mod 4.
enum FacetPoint { C0, C1, C2, C3, P0, P1, P2, P3 };

struct FacetCrossings {
    int edgeMask;        // bit e set when edge e is crossed
    float points[4][3];  // crossing point of edge e, meaningful where its bit is set
    float along[4];      // how far along edge e it lies, from 0 at its start to 1
};

// At most one primitive; vertexCount 0 means the pass draws nothing of this facet.
struct FacetPiece {
    Primitive mode;
    int vertexCount;
    int vertices[6];  // FacetPoint indices in drawing order
};

// Whether a sink takes a texture coordinate with each vertex: vertex(point, uv).
template <typename Sink, typename = void>
struct TakesUvs : std::false_type {};
template <typename Sink>
struct TakesUvs<Sink, std::void_t<decltype(std::declval<Sink&>().vertex(
                          std::declval<const float*>(), std::declval<const float*>()))>>
    : std::true_type {};

// Spot field at each of the four corners (12 floats, x y z of C0 ... C3).
void cornerValues(const float corners[12], const Spots& spots, float values[4]);

// Points on the edges where the linearly interpolated field reaches 1.
FacetCrossings findCrossings(const float corners[12], const float values[4]);

// The primitive that `pass` draws of a facet with these corner values and crossed edges.
FacetPiece choosePiece(int edgeMask, const float values[4], int pass);

// Where a piece's point lies: a corner, or the crossing point of an edge.
inline const float* piecePoint(const float corners[12], const FacetCrossings& crossings,
                               int point) {
    return point < P0 ? &corners[3 * point] : crossings.points[point - P0];
}

// The texture coordinates of a piece's point, from those of the corners (u v each): a
// crossing's lie as far along its edge as its position does.
void pieceUv(const float cornerUvs[8], const FacetCrossings& crossings, int point, float uv[2]);

// Hands the part of the facet that belongs to `pass` (0 outside, non-zero inside the
// spots) to the sink as one primitive with the given normal, or nothing, where the spot
// field at its corners is `values`. A sink that takes texture coordinates gets them with
// each vertex, from the corners' `cornerUvs`.
template <typename Sink>
void drawClippedFacet(Sink& sink, const float corners[12], const float normal[3], int pass,
                      const float values[4], const float* cornerUvs = nullptr) {
    const FacetCrossings crossings = findCrossings(corners, values);
    const FacetPiece piece = choosePiece(crossings.edgeMask, values, pass);
    if (piece.vertexCount == 0) return;

    sink.begin(piece.mode);
    sink.normal(normal);
    for (int i = 0; i < piece.vertexCount; ++i) {
        const float* point = piecePoint(corners, crossings, piece.vertices[i]);
        if constexpr (TakesUvs<Sink>::value) {
            float uv[2];
            pieceUv(cornerUvs, crossings, piece.vertices[i], uv);
            sink.vertex(point, uv);
        } else {
            sink.vertex(point);
        }
    }
    sink.end();
}

}  // namespace zelkrin::internal
