// A toadstool's three pieces as meshes, one part each.
#pragma once

#include <cstdint>

#include "export/mesh.h"
#include "model/toadstool.h"

namespace zelkrin {

constexpr int generationLimit = 1000000;

struct ToadstoolMesh {
    std::uint32_t seed;
    int generation;
    MeshPart cap;    // object 1: the cap outside the spots, in the cap colour
    MeshPart spots;  // object 2's cap pieces, white
    MeshPart stem;   // white

    size_t triangleCount() const {
        return cap.triangleCount() + spots.triangleCount() + stem.triangleCount();
    }
};

// The same geometry as the viewer's display lists, with positions multiplied by `scale`;
// seed and generation only label it.
ToadstoolMesh buildToadstoolMesh(const GrownToadstool& toadstool, std::uint32_t seed,
                                 int generation, double scale);

// The same for generation N of the seed.
ToadstoolMesh buildToadstoolMesh(std::uint32_t seed, int generation, double scale);

}  // namespace zelkrin
