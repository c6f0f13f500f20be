// A toadstool's three pieces as a mesh, one part each, in the order of the pieces.
#pragma once

#include <zelkrin/limits.h>

#include <cstdint>

#include "mesh/mesh.h"
#include "model/detailed_sweep.h"
#include "model/toadstool.h"

namespace zelkrin::internal {

// The same geometry as the viewer's display lists, swept at `detail` (the viewer's is
// defaultDetail), with positions multiplied by `scale` and texture coordinates: the cap
// outside the spots in the cap colour, then the spots and the stem in theirs. Seed and
// generation only label it. With the spots painted, the cap part is the whole cap in
// white, for the spot texture to colour, and the spots part has no triangles.
Mesh buildToadstoolMesh(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                        double scale, int detail = defaultDetail, SpotStyle spots = SpotStyle::cut);

}  // namespace zelkrin::internal
