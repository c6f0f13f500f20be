// glTF 2.0 of a mesh: a mesh and a node for each part under one node "toadstool", and a
// matte material for each.
#pragma once

#include <string>

#include "mesh/mesh.h"

namespace zelkrin::internal {

// The whole file: binary .glb, or .gltf JSON with its buffer embedded. Seed and generation
// stand in the extras of the asset and of the node "toadstool"; `software` is the asset's
// generator.
std::string gltfFile(const Mesh& mesh, bool binary, const std::string& software);

}  // namespace zelkrin::internal
