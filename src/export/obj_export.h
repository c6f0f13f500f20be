// Wavefront OBJ of the toadstool, three "o" groups each with its material, and the MTL.
#pragma once

#include <string>

#include "export/toadstool_mesh.h"

namespace zelkrin {

// The OBJ text, naming `mtlName` (the MTL file beside it) in its mtllib line.
std::string objFile(const ToadstoolMesh& mesh, const std::string& mtlName,
                    const std::string& generator);

std::string mtlFile(const ToadstoolMesh& mesh, const std::string& generator);

}  // namespace zelkrin
