// Binary STL of a mesh, for slicers: every part's triangles as one surface.
#pragma once

#include <string>

#include "mesh/mesh.h"
#include "mesh/provenance.h"

namespace zelkrin::internal {

// The whole file, little-endian: an 80-byte header naming the program, the seed and the
// generation, and the traits set where they fit in it, the triangle count, then each triangle's
// unit normal and corners. One unit is one millimetre; the mesh's y-up, front-to-+z frame is turned
// to z up with the front to -y, as slicers show it, and raised so that its lowest point stands on z
// = 0.
std::string stlFile(const Mesh& mesh, const std::string& software);

}  // namespace zelkrin::internal
