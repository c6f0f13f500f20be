// Wavefront OBJ of a mesh, an "o" group for each part with its material, and the MTL.
#pragma once

#include <string>

#include "mesh/mesh.h"
#include "mesh/provenance.h"

namespace zelkrin::internal {

// The OBJ text, naming `mtlName` (the MTL file beside it) in its mtllib line; its first
// comment names the program (`software`), the mesh's seed and generation, the next its
// traits set if any, and the one after, `frame`, says how the mesh stands. The MTL starts
// with the same.
std::string objFile(const Mesh& mesh, const std::string& mtlName, const std::string& software,
                    const std::string& frame);

std::string mtlFile(const Mesh& mesh, const std::string& software);

}  // namespace zelkrin::internal
