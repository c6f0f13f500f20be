// The limits of a toadstool's generation and spots, of a mesh's scale and detail and of its
// spot texture, the same for the library, zelkrin-export and the Blender add-on.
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

// A toadstool has five spots unless its traits ask for another number in this range.
constexpr int largestSpotCount = 12;

// How far a normal that the writers take may be from unit length.
constexpr double normalLengthTolerance = 1e-3;

}  // namespace zelkrin
