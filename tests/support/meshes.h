// The meshes of a seed's generation, as the exporter makes them from the grown toadstool.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "mesh/file_mesh.h"
#include "mesh/toadstool_mesh.h"

namespace zelkrin::internal {

// The display lists' geometry as triangles.
inline Mesh toadstoolMesh(std::uint32_t seed, int generation, double scale) {
    return buildToadstoolMesh(toadstoolOf(seed, generation), seed, generation, scale);
}

// What the model files hold: welded and turned to the front, by default in version 2's
// frame, which the tests of the surface hold to the display lists.
inline Mesh fileMeshOf(std::uint32_t seed, int generation, double scale,
                       int detail = zelkrin::defaultDetail, Origin origin = Origin::centre) {
    return modelFileMesh(toadstoolOf(seed, generation), seed, generation, {}, scale, detail,
                         origin);
}

// Every directed edge of every part's triangles, by the positions' bits, is met exactly
// once the other way round: the parts make one closed surface. The edges that are not.
inline size_t unmatchedEdges(const Mesh& mesh) {
    std::map<std::array<Position, 2>, int> edges;
    for (const Part& part : mesh.parts) {
        for (size_t t = 0; t < triangleCount(part); ++t) {
            for (int k = 0; k < 3; ++k) {
                ++edges[{positionOf(part, part.indices[3 * t + k]),
                         positionOf(part, part.indices[3 * t + (k + 1) % 3])}];
            }
        }
    }
    size_t unmatched = 0;
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge[1], edge[0]});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) ++unmatched;
    }
    return unmatched;
}

}  // namespace zelkrin::internal
