// glTF 2.0 of the toadstool: three meshes under one node "toadstool", matte materials.
#pragma once

#include <string>

#include "export/toadstool_mesh.h"

namespace zelkrin {

// The whole file: binary .glb, or .gltf JSON with its buffer embedded. Seed and generation
// stand in the extras of the asset and of the node "toadstool".
std::string gltfFile(const ToadstoolMesh& mesh, bool binary, const std::string& generator);

}  // namespace zelkrin
