// glTF 2.0 of the toadstool: three meshes under one node "toadstool", matte materials.
#pragma once

#include <string>

#include "export/toadstool_mesh.h"

namespace zelkrin {

// glTF stores linear colour; the viewer's colours are sRGB.
float linearFromSrgb(float value);

// The whole file: binary .glb, or .gltf JSON with its buffer embedded.
std::string gltfFile(const ToadstoolMesh& mesh, bool binary, const std::string& generator);

}  // namespace zelkrin
