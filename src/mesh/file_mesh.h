// The toadstool as the model files hold it: one welded surface, facing a client's front view.
#pragma once

#include <zelkrin/limits.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/toadstool_mesh.h"

namespace zelkrin::internal {

inline bool isUsableScale(double scale) {
    return scale >= smallestScale && scale <= largestScale;
}

inline bool isUsableDetail(int detail) {
    return detail >= smallestDetail && detail <= largestDetail;
}

// "0.000001 to 1000000", as messages and help texts give the range.
std::string scaleRangeText();

// "8 to 512".
std::string detailRangeText();

// A scale as messages give it, in six significant digits ("0.37", "1e-07").
std::string scaleText(double scale);

// How near two positions must be to be welded, relative to the largest coordinate: a few
// float steps, far below any of the toadstool's own distances.
constexpr double weldTolerance = 1e-6;

// The same for texture coordinates, which run from 0 to 1.
constexpr double uvWeldTolerance = 1e-6;

// The mesh with every position that lies within the tolerance of an earlier one (in the
// order cap, spots, stem) moved onto it, so that parts and facets that meet share the
// same bits: the crossing points that two neighbouring facets compute from opposite ends
// of their edge, and the ring at 2 pi against the one at 0; texture coordinates within
// their tolerance at one welded position of a part likewise. Triangles that this leaves
// without area are dropped; -0 becomes +0. Each part given is let go once it is welded.
Mesh weldedMesh(Mesh mesh);

// The mesh turned half a turn about the vertical axis (x and z negated, which is exact),
// so that a glTF client's front view, from +z, shows what the viewer's first frame shows;
// turned in place where it is handed over, as is the next one's.
Mesh turnedToFront(Mesh mesh);

// The mesh moved up so that its lowest point, the stem's foot on the axis, is at y = 0;
// every position moved by the same amount, rounded once, so that equal bits stay equal.
Mesh standingOnFoot(Mesh mesh);

// What the model files (and so every 3D program) get: the display lists' geometry at
// `scale` and `detail`, welded, turned to the front, and placed at `origin`; labelled with
// the seed, the generation and the traits set that the toadstool grew from.
Mesh modelFileMesh(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                   const Traits& traits, double scale, int detail, Origin origin,
                   SpotStyle spots = SpotStyle::cut);

// Why these details make no levels of detail, or "": two to largestLevelCount are needed,
// each a usable detail, running from the finest to the coarsest.
std::string levelsFault(const std::vector<int>& details);

// The same for their number alone, which a door checks before it takes the details.
std::string levelCountFault(size_t count);

// The model file mesh at each detail, and pointers to them for the glTF writer.
std::vector<Mesh> levelMeshes(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                              const Traits& traits, double scale, const std::vector<int>& details,
                              Origin origin, SpotStyle spots = SpotStyle::cut);
std::vector<const Mesh*> levelPointers(const std::vector<Mesh>& levels);

}  // namespace zelkrin::internal
