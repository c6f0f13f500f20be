// A triangle mesh in named parts: what zelkrin::buildMesh gives and the file writers take.
#pragma once

#include <zelkrin/limits.h>
#include <zelkrin/traits.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelkrin {

// Where a mesh's origin stands: on the axis at the stem's foot, its lowest point, so that a
// file dropped into a scene stands on the ground; or at the middle of its height, where
// version 2 put it.
enum class Origin { foot, centre };

// How an STL stands: on a flat disc cut from the stem's dome, or on the dome's point.
enum class Base { flat, round };

// One part of the mesh: its triangles and the colour the viewer lights it in. The comments
// state what the writers take of a caller's part; buildMesh's parts keep it.
struct Part {
    std::string name;                    // "cap", "spots" or "stem"; no control character
    std::array<float, 3> color;          // sRGB as on screen, each in [0, 1]
    std::vector<float> positions;        // x y z per vertex, finite
    std::vector<float> normals;          // x y z per vertex, unit length within
                                         // normalLengthTolerance; flat per facet
    std::vector<std::uint32_t> indices;  // three per triangle, each below the vertex count;
                                         // counter-clockwise seen from outside
    std::vector<float> uvs;              // u v per vertex in [0, 1], v down as in glTF; or none
};

inline bool operator==(const Part& a, const Part& b) {
    return a.name == b.name && a.color == b.color && a.positions == b.positions &&
           a.normals == b.normals && a.uvs == b.uvs && a.indices == b.indices;
}
inline bool operator!=(const Part& a, const Part& b) {
    return !(a == b);
}

// The toadstool as triangles, exactly as zelkrin-export writes it for the same seed,
// generation, scale and origin: y up, 10 units tall at scale 1, its front (what the
// viewer's first frame shows) facing +z, as glTF expects; positions where parts and facets meet are
// the same bits on both sides, so the three parts make one closed surface.
// Its seed, generation and traits are what the writers record of how it was made, so that
// a file says how to make it again.
struct Mesh {
    std::uint32_t seed;
    int generation;
    std::vector<Part> parts;  // cap, spots, stem, in that order
    Traits traits = {};       // those set in place of the seed's; none for the seed's own
};

// Equal when every member is, float by float.
inline bool operator==(const Mesh& a, const Mesh& b) {
    return a.seed == b.seed && a.generation == b.generation && a.parts == b.parts &&
           a.traits == b.traits;
}
inline bool operator!=(const Mesh& a, const Mesh& b) {
    return !(a == b);
}

}  // namespace zelkrin
