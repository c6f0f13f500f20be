// Wavefront OBJ of a mesh, an "o" group for each part with its material, and the MTL.
#pragma once

#include <string>

#include "mesh/mesh.h"

namespace zelkrin::internal {

// The OBJ text, naming `mtlName` (the MTL file beside it) in its mtllib line; `software`
// names the program in its first comment, and `frame`, the second, says how the mesh stands.
std::string objFile(const Mesh& mesh, const std::string& mtlName, const std::string& software,
                    const std::string& frame);

std::string mtlFile(const Mesh& mesh, const std::string& software);

}  // namespace zelkrin::internal
