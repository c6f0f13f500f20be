// The meshes of a seed's generation, as the exporter makes them from the grown toadstool.
#pragma once

#include <cstdint>

#include "mesh/file_mesh.h"
#include "mesh/toadstool_mesh.h"

namespace zelkrin::internal {

// The display lists' geometry as triangles.
inline Mesh toadstoolMesh(std::uint32_t seed, int generation, double scale) {
    return buildToadstoolMesh(toadstoolOf(seed, generation), seed, generation, scale);
}

// What the model files hold: welded and turned to the front.
inline Mesh fileMeshOf(std::uint32_t seed, int generation, double scale,
                       int detail = zelkrin::defaultDetail) {
    return modelFileMesh(toadstoolOf(seed, generation), seed, generation, scale, detail);
}

}  // namespace zelkrin::internal
