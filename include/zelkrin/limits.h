// The limits of a toadstool's generation and spots, of a mesh's scale and detail, of its
// spot texture, its levels of detail and its glTF files, the same for the library,
// zelkrin-export and the Blender add-on.
#pragma once

namespace zelkrin {

// Generation N is the toadstool after N - 1 others of the same seed.
constexpr int firstGeneration = 1;
constexpr int lastGeneration = 1000000;

// The scales at which float keeps every position of the toadstool finite and apart.
constexpr double smallestScale = 1e-6;
constexpr double largestScale = 1e6;

// A mesh's detail is its number of sectors around; its profiles hold half as many samples
// along. The viewer's is defaultDetail.
constexpr int smallestDetail = 8;
constexpr int largestDetail = 512;
constexpr int defaultDetail = 64;

// A spot texture is a square picture of a power of two pixels on a side, in this range.
constexpr int smallestTextureSize = 64;
constexpr int largestTextureSize = 4096;

// Levels of detail in one glTF: two or more, finest first, and no more than this, as many
// as game engines' level-of-detail groups commonly take; every level is built before the
// file is, so this bounds the memory that a file of levels needs.
constexpr int largestLevelCount = 8;

// The largest glTF file the writers make, a byte short of 4 GiB: a .glb gives its length
// and its chunks' in 32 bits, and a .gltf, its buffer embedded as base64, is held to the
// same. A file past it is refused before it is built.
constexpr unsigned long long largestGltfBytes = 0xFFFFFFFFull;

// A toadstool has five spots unless its traits ask for another number in this range.
constexpr int largestSpotCount = 12;

// How far a normal that the writers take may be from unit length.
constexpr double normalLengthTolerance = 1e-3;

}  // namespace zelkrin
