// Choosing a seed's N-th toadstool and building its three parts as meshes.
#pragma once

#include <cstdint>

#include "export/mesh.h"

namespace zelkrin {

constexpr int generationLimit = 1000000;

// Seeds the random stream and draws the random values of generations 1 ... N - 1 without
// building their geometry, so that the next toadstool drawn is generation N: what the
// viewer shows after N - 1 presses of r when it started in second `seed`.
void skipToGeneration(std::uint32_t seed, int generation);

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

// The same geometry as the viewer's display lists, with positions multiplied by `scale`.
ToadstoolMesh buildToadstoolMesh(std::uint32_t seed, int generation, double scale);

}  // namespace zelkrin
