#include "model/clipper.h"

namespace zelkrin::internal {

namespace {

// The lone corner cut off by two adjacent crossed edges, indexed by edgeMask / 3
// for the masks 3, 6, 9 and 12.
const int cornerByMask[5] = {0, 1, 2, 0, 3};

const FacetPiece nothing = {Primitive::quads, 0, {}};
const FacetPiece wholeFacet = {Primitive::quads, 4, {C0, C1, C2, C3}};

// Two opposite edges crossed; index 1 when C0 belongs to the pass.
const FacetPiece acrossEdges0And2[2] = {{Primitive::quads, 4, {C1, C2, P2, P0}},
                                        {Primitive::quads, 4, {C3, C0, P0, P2}}};
const FacetPiece acrossEdges1And3[2] = {{Primitive::quads, 4, {C2, C3, P3, P1}},
                                        {Primitive::quads, 4, {C0, C1, P1, P3}}};

// All four edges crossed, indexed [C0 belongs][split]. Split joins C1 and C3 by a band
// and cuts off C0 and C2; otherwise C0 and C2 are joined and C1, C3 cut off.
const FacetPiece saddle[2][2] = {
    {{Primitive::triangles, 6, {C1, P1, P0, C3, P3, P2}},
     {Primitive::quadStrip, 6, {P1, P2, C1, C3, P0, P3}}},
    {{Primitive::quadStrip, 6, {P0, P1, C0, C2, P3, P2}},
     {Primitive::triangles, 6, {C0, P0, P3, C2, P2, P1}}},
};

// A value of exactly 1 lies on the boundary and counts as inside.
bool belongsToPass(float value, int pass) {
    const bool inside = value <= 1.0f;
    return pass == 0 ? !inside : inside;
}

FacetPiece loneCornerPiece(int edgeMask, const float values[4], int pass) {
    const int lone = cornerByMask[edgeMask / 3];
    const int leaving = P0 + lone;
    const int entering = P0 + (lone + 3) % 4;
    if (belongsToPass(values[lone], pass)) {
        return {Primitive::triangleFan, 3, {lone, leaving, entering}};
    }
    return {Primitive::triangleFan,
            5,
            {(lone + 1) % 4, (lone + 2) % 4, (lone + 3) % 4, entering, leaving}};
}

// Both passes compare the same average with V0 and V3, so they agree on the split.
bool saddleIsSplit(const float values[4]) {
    const float average =
        static_cast<float>(((double(values[3]) + values[2]) + values[1] + values[0]) * 0.25);
    return values[0] < average && values[3] < average;
}

}  // namespace

void cornerValues(const float corners[12], const Spots& spots, float values[4]) {
    for (int i = 0; i < 4; ++i) values[i] = spotValue(&corners[3 * i], spots);
}

FacetCrossings findCrossings(const float corners[12], const float values[4]) {
    FacetCrossings crossings = {0, {}, {}};
    for (int e = 0; e < 4; ++e) {
        const int next = (e + 1) % 4;
        const float a = values[e];
        const float b = values[next];
        if (a == b) continue;
        const double t = (1.0 - a) / (double(b) - a);
        // The lower bound is tested before rounding, the upper one after: a quotient just
        // above 1 that rounds to 1.0 still crosses, on the edge's end corner.
        if (t < 0.0) continue;
        const float tf = static_cast<float>(t);
        if (tf > 1.0f) continue;
        for (int k = 0; k < 3; ++k) {
            const double start = corners[3 * e + k];
            const double end = corners[3 * next + k];
            crossings.points[e][k] = static_cast<float>((end - start) * tf + start);
        }
        crossings.along[e] = tf;
        crossings.edgeMask |= 1 << e;
    }
    return crossings;
}

void pieceUv(const float cornerUvs[8], const FacetCrossings& crossings, int point, float uv[2]) {
    if (point < P0) {
        uv[0] = cornerUvs[2 * point];
        uv[1] = cornerUvs[2 * point + 1];
        return;
    }
    const int e = point - P0;
    const int next = (e + 1) % 4;
    for (int k = 0; k < 2; ++k) {
        const double start = cornerUvs[2 * e + k];
        const double end = cornerUvs[2 * next + k];
        uv[k] = static_cast<float>((end - start) * crossings.along[e] + start);
    }
}

FacetPiece choosePiece(int edgeMask, const float values[4], int pass) {
    const int c0Belongs = belongsToPass(values[0], pass) ? 1 : 0;
    switch (edgeMask) {
        case 3:
        case 6:
        case 9:
        case 12:
            return loneCornerPiece(edgeMask, values, pass);
        case 5:
            return acrossEdges0And2[c0Belongs];
        case 10:
            return acrossEdges1And3[c0Belongs];
        case 15:
            return saddle[c0Belongs][saddleIsSplit(values) ? 1 : 0];
        // No crossing, or one or three crossed edges from values of exactly 1 or from
        // rounding: the facet is not cut and goes whole to C0's pass.
        default:
            return c0Belongs ? wholeFacet : nothing;
    }
}

}  // namespace zelkrin::internal
