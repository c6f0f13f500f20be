// A toadstool's three pieces as a mesh, one part each, in the order of the pieces.
#pragma once

#include <zelkrin/limits.h>

#include <cstdint>

#include "mesh/mesh.h"
#include "model/toadstool.h"

namespace zelkrin::internal {

// The same geometry as the viewer's display lists, swept at `detail` (the viewer's is
// defaultDetail), with positions multiplied by `scale` and texture coordinates: the cap
// outside the spots in the cap colour, then the spots and the stem in white. Seed and
// generation only label it.
Mesh buildToadstoolMesh(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                        double scale, int detail = defaultDetail);

}  // namespace zelkrin::internal
