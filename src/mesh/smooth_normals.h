// Normals shared across facets, for engines that shade a coarse level as smoothly as a fine
// one; the viewer's and the files' own normals are flat, one for each facet.
#pragma once

#include "mesh/mesh.h"

namespace zelkrin::internal {

// Facets that meet at a sharper angle than this keep their edge. Measured on the meshes:
// neighbouring facets meet at under 12 degrees at detail 64 and under 45 at detail 16, so
// those are smooth throughout; at detail 8 the profile turns by up to 89 degrees between
// two samples at the cap's rim, which stays an edge, as it looks at that sampling.
constexpr double smoothCreaseDegrees = 60;

// The mesh with each vertex's normal the area-weighted mean of the facet normals around its
// position, within its own part, of those facets that meet its own facet at no sharper
// angle than smoothCreaseDegrees: shared across smooth stretches, split along creases and
// along the parts' borders (the spots' outlines). Positions, texture coordinates and
// triangles are kept.
Mesh smoothNormalsMesh(const Mesh& mesh);

}  // namespace zelkrin::internal
