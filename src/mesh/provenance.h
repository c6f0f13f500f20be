// What a file says of how it was made: the program that wrote it (its name and version, as
// "zelkrin-export 4.0.0"), and its mesh's seed, generation and traits set, so that the file
// tells how to make it again.
#pragma once

#include <string>

#include "mesh/mesh.h"
#include "model/traits_json.h"

namespace zelkrin::internal {

// The mesh's traits set as every writer records them, the JSON of traitsJson on one line,
// or "" where none is set.
inline std::string traitsRecord(const Mesh& mesh) {
    return mesh.traits == Traits{} ? "" : internal::traitsJson(mesh.traits);
}

}  // namespace zelkrin::internal
