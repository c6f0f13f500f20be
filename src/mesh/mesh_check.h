// What the writers need of a mesh that a caller built or edited, checked before any is
// written: each check names the first fault it finds, or gives "" for a sound mesh.
#pragma once

#include <string>

#include "mesh/mesh.h"

namespace zelkrin::internal {

// At least one part and one triangle; each part with a name, positions and normals in
// threes and one normal for each position, each normal of unit length, no texture
// coordinates or two for each position, each from 0 to 1, a colour from 0 to 1, finite
// coordinates and indices within its vertices.
std::string meshFault(const Mesh& mesh);

// The OBJ and MTL name parts on lines that readers split at spaces: the names must be
// distinct and hold no space, besides what meshFault asks.
std::string objMeshFault(const Mesh& mesh);

// The mtllib line of an OBJ names the MTL file: not empty, and no space or control
// character, which would end the name or the line.
std::string mtlNameFault(const std::string& mtlName);

}  // namespace zelkrin::internal
