// glTF 2.0 of a mesh: a mesh and a node for each part under one node "toadstool", and a
// matte material for each.
#pragma once

#include <string>
#include <vector>

#include "mesh/mesh.h"

namespace zelkrin::internal {

// The whole file: binary .glb, or .gltf JSON with its buffer embedded. Seed and generation
// stand in the extras of the asset and of the node "toadstool"; `software` is the asset's
// generator.
std::string gltfFile(const Mesh& mesh, bool binary, const std::string& software);

// Levels of detail in one file (MSFT_lod): the first level's node "toadstool" names the
// others' nodes, coarsest last, and gives the screen coverage down to which each serves in
// its extras' MSFT_screencoverage. Each level's node holds its detail in its extras; the
// details are those the levels were swept at, finest first.
std::string gltfLodFile(const std::vector<const Mesh*>& levels, const std::vector<int>& details,
                        bool binary, const std::string& software);

}  // namespace zelkrin::internal
