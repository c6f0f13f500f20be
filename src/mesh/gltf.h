// glTF 2.0 of a mesh: a mesh and a node for each part under one node "toadstool", and a
// matte material for each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/provenance.h"

namespace zelkrin::internal {

// The whole file: binary .glb, or .gltf JSON with its buffer embedded. The mesh's seed and
// generation stand in the extras of the asset and of the node "toadstool", with its traits
// set under "traits"; `software`, the program, is the asset's generator.
// Compressed, it holds its views encoded with meshoptimizer (EXT_meshopt_compression) and
// its attributes as whole numbers (KHR_mesh_quantization): positions in 16 bits on one grid
// for every part and level, each within the tolerance stated in the asset's extras
// (positionTolerance), normals in 8 bits, texture coordinates in 16.
// `capTexture`, PNG bytes or empty, becomes the base colour texture of the parts named
// "cap", embedded in the buffer after everything else.
std::string gltfFile(const Mesh& mesh, bool binary, const std::string& software,
                     bool compress = false, const std::string& capTexture = {});

// Either throws std::invalid_argument, with gltfSizeFault's message, for a file that would
// pass largestGltfBytes, before it is built where gltfSizeBound already does.
//
// Levels of detail in one file (MSFT_lod): the first level's node "toadstool_LOD0" names
// the others' nodes ("toadstool_LOD1" …, their parts "cap_LOD1" …), coarsest last, and
// gives the screen coverage down to which each serves in its extras' MSFT_screencoverage.
// Each level's node holds its detail in its extras; the details are those the levels were
// swept at, finest first. Every level's parts share the materials, one for each part.
std::string gltfLodFile(const std::vector<const Mesh*>& levels, const std::vector<int>& details,
                        bool binary, const std::string& software, bool compress = false,
                        const std::string& capTexture = {});

// The bytes of a glTF of these levels and cap texture that are known before it is built:
// its buffer, as a .glb's binary chunk or a .gltf's base64 text; compressed, the most that
// the encoders may make of it. The JSON that describes the buffer is not counted: it is
// small, and the file is measured again whole once it is built.
std::uint64_t gltfSizeBound(const std::vector<const Mesh*>& levels, size_t textureBytes,
                            bool binary, bool compress);

// Why a glTF file of `bytes` is not written, or "": it would pass largestGltfBytes.
std::string gltfSizeFault(std::uint64_t bytes, bool binary);

}  // namespace zelkrin::internal
