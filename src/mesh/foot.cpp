#include "mesh/foot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "mesh/key_index.h"

namespace zelkrin::internal {

namespace {

const Part* stemOf(const Mesh& mesh) {
    for (const Part& part : mesh.parts) {
        if (part.name == "stem") return &part;
    }
    return nullptr;
}

// Each height of the stem's vertices with its ring's radius, lowest first: the sweep puts
// every vertex of a profile sample at that sample's height.
std::map<float, double> ringsOf(const Part& stem) {
    std::map<float, double> rings;
    for (size_t v = 0; v < vertexCount(stem); ++v) {
        const float* p = &stem.positions[3 * v];
        double& radius = rings[p[1]];
        radius = std::max(radius, std::hypot(double(p[0]), double(p[2])));
    }
    return rings;
}

double widestOf(const std::map<float, double>& rings) {
    double widest = 0;
    for (const auto& ring : rings) widest = std::max(widest, ring.second);
    return widest;
}

// The ring at which the foot is cut, or none.
std::map<float, double>::const_iterator cutRing(const std::map<float, double>& rings,
                                                double widest) {
    for (auto ring = rings.begin(); ring != rings.end(); ++ring) {
        const auto above = std::next(ring);
        if (above == rings.end()) break;
        const double rise = double(above->first) - ring->first;
        const double spread = above->second - ring->second;
        if (ring->second >= footDiscShare * widest && spread * footWallRise <= rise) return ring;
    }
    return rings.end();
}

// The stem's triangles at or above `cut`, and a disc there that closes the ring they leave
// open. Flat shading gives each facet vertices of its own, so the surface's edges are found
// between positions: the ring is the edges at the cut that only one kept triangle runs
// along, each in the direction its triangle runs it, and the disc runs each the other way
// to face down.
Part footOnDisc(const Part& stem, float cut) {
    Part part{stem.name, stem.color, {}, {}, {}, {}};
    VertexIndex vertices(part);
    KeyIndex<Position, FloatsHash> positions;
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (size_t t = 0; t < triangleCount(stem); ++t) {
        const std::uint32_t* corner = &stem.indices[3 * t];
        const bool below = std::any_of(
            corner, corner + 3, [&](std::uint32_t v) { return stem.positions[3 * v + 1] < cut; });
        if (below) continue;
        std::uint32_t at[3];
        for (int k = 0; k < 3; ++k) {
            const Position p = positionOf(stem, corner[k]);
            const float* n = &stem.normals[3 * corner[k]];
            part.indices.push_back(vertices.indexOf({p[0], p[1], p[2], n[0], n[1], n[2], 0, 0}));
            at[k] = positions.insert(p).first;
        }
        for (int k = 0; k < 3; ++k) edges.insert({at[k], at[(k + 1) % 3]});
    }
    std::vector<Position> byNumber(positions.size());
    for (size_t t = 0; t < triangleCount(stem); ++t) {
        for (int k = 0; k < 3; ++k) {
            const Position p = positionOf(stem, stem.indices[3 * t + k]);
            const long long number = positions.find(p);
            if (number >= 0) byNumber[size_t(number)] = p;
        }
    }
    const auto down = [&](const Position& p) {
        return vertices.indexOf({p[0], p[1], p[2], 0.0f, -1.0f, 0.0f, 0, 0});
    };
    const std::uint32_t centre = down({0.0f, cut, 0.0f});
    for (const auto& [a, b] : edges) {
        // The stem's top is open too, where the cap and the spots go on.
        const bool onRing = byNumber[a][1] == cut && byNumber[b][1] == cut;
        if (!onRing || edges.count({b, a}) != 0) continue;
        const std::uint32_t from = down(byNumber[b]), to = down(byNumber[a]);
        part.indices.insert(part.indices.end(), {from, to, centre});
    }
    part.uvs.clear();
    return part;
}

}  // namespace

FootCut footCutOf(const Mesh& mesh) {
    const Part* stem = stemOf(mesh);
    if (!stem || stem->positions.empty()) return {};
    const std::map<float, double> rings = ringsOf(*stem);
    const double widest = widestOf(rings);
    const auto cut = cutRing(rings, widest);
    if (cut == rings.end()) return {0, 0, widest};
    return {double(cut->first) - rings.begin()->first, cut->second, widest};
}

Mesh flatFootMesh(const Mesh& mesh) {
    const Part* stem = stemOf(mesh);
    if (!stem || stem->positions.empty()) return mesh;
    const std::map<float, double> rings = ringsOf(*stem);
    const auto cut = cutRing(rings, widestOf(rings));
    if (cut == rings.end()) return mesh;
    Mesh footed = mesh;
    Part& part = footed.parts[size_t(stem - mesh.parts.data())];
    part = footOnDisc(*stem, cut->first);
    return footed;
}

}  // namespace zelkrin::internal
