// The stem's foot cut flat, so that a print stands on a disc rather than on the point of a
// dome: what the STL holds unless the dome is asked for.
#pragma once

#include "mesh/mesh.h"

namespace zelkrin::internal {

// The contact disc's radius against the stem's widest, at the least.
constexpr double footDiscShare = 0.5;

// How much the stem must rise just above the cut for each unit that it widens there: 1, a
// wall leaning out by no more than 45 degrees, which slicers print without overhang.
constexpr double footWallRise = 1.0;

struct FootCut {
    double height = 0;      // of the cut above the foot's lowest point
    double discRadius = 0;  // of the flat disc at the cut
    double stemRadius = 0;  // the stem's widest
};

// Where the foot of a mesh's part "stem" (y up, its axis the y axis) is cut: at the lowest
// ring of its sweep whose radius is at least footDiscShare of the stem's widest and above
// which the stem rises at least footWallRise a unit of radius. A mesh without a stem, or
// whose stem has no such ring, is not cut (height 0).
FootCut footCutOf(const Mesh& mesh);

// The mesh with every triangle below that ring taken out and the ring closed by a flat
// disc, fanned from its centre on the axis, facing down: still one closed surface, the
// disc's corners the ring's own bits. The stem loses its texture coordinates, which a
// slicer has no use for.
Mesh flatFootMesh(const Mesh& mesh);

}  // namespace zelkrin::internal
