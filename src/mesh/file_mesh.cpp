#include "mesh/file_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "mesh/key_index.h"

namespace zelkrin::internal {

namespace {

// Positions on a grid of cells several tolerances wide: a position's welding partner lies
// in its own cell, or in a neighbouring one where the position lies within the tolerance of
// that side, which only a few positions do. A position met again, as every corner shared by
// several triangles is, moves where it moved the first time.
class PositionWelder {
public:
    explicit PositionWelder(double tolerance)
        : tolerance_(tolerance), cellWidth_(cellTolerances * tolerance) {}

    Position weld(const Position& p) {
        const auto [number, added] = seen_.insert(p);
        if (added) weldedTo_.push_back(search(p));
        return weldedTo_[number];
    }

private:
    using Cell = std::array<long long, 3>;

    // Cells this many tolerances wide.
    static constexpr double cellTolerances = 16;

    Position search(const Position& p) {
        const Cell home = cellOf(p);
        // On each axis, the neighbours that a partner may lie in: -1 and +1 only where the
        // position is within the tolerance of that side of its cell.
        long long low[3], high[3];
        for (int k = 0; k < 3; ++k) {
            const double from = cellWidth_ == 0 ? 0.0 : double(p[k]) - double(home[k]) * cellWidth_;
            low[k] = from <= tolerance_ ? -1 : 0;
            high[k] = cellWidth_ - from <= tolerance_ ? 1 : 0;
        }
        const auto isNear = [&](const Position& q) { return near(p, q); };
        for (long long dx = low[0]; dx <= high[0]; ++dx) {
            for (long long dy = low[1]; dy <= high[1]; ++dy) {
                for (long long dz = low[2]; dz <= high[2]; ++dz) {
                    const Cell cell = {home[0] + dx, home[1] + dy, home[2] + dz};
                    if (const Position* q = cells_.find(key(cell), isNear)) return *q;
                }
            }
        }
        const Position canonical = {p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f};
        cells_.append(key(home), canonical);
        return canonical;
    }

    Cell cellOf(const Position& p) const {
        if (cellWidth_ == 0) return {0, 0, 0};
        return {(long long)std::floor(p[0] / cellWidth_), (long long)std::floor(p[1] / cellWidth_),
                (long long)std::floor(p[2] / cellWidth_)};
    }

    static long long key(const Cell& c) {
        return (c[0] * 73856093LL) ^ (c[1] * 19349663LL) ^ (c[2] * 83492791LL);
    }

    bool near(const Position& p, const Position& q) const {
        for (int k = 0; k < 3; ++k) {
            if (std::abs(double(p[k]) - q[k]) > tolerance_) return false;
        }
        return true;
    }

    struct KeyHash {
        size_t operator()(long long key) const { return size_t(key); }
    };

    double tolerance_;
    double cellWidth_;
    KeyedLists<long long, KeyHash, Position> cells_;  // the positions moved onto, by cell
    KeyIndex<Position, FloatsHash> seen_;
    std::vector<Position> weldedTo_;  // where each position seen moved
};

using Uv = std::array<float, 2>;

// The texture coordinates at each welded position: one within the tolerance of an earlier
// one there is moved onto it, so that the crossing points that two facets compute from
// opposite ends of their edge share theirs too, while the stem's seam keeps its two.
class UvWelder {
public:
    Uv weld(const Position& at, const Uv& uv) {
        const auto isNear = [&](const Uv& earlier) {
            return std::abs(double(uv[0]) - earlier[0]) <= uvWeldTolerance &&
                   std::abs(double(uv[1]) - earlier[1]) <= uvWeldTolerance;
        };
        return uvsAt_.firstOrAppend(at, uv, isNear);
    }

private:
    KeyedLists<Position, FloatsHash, Uv> uvsAt_;
};

double largestCoordinate(const Mesh& mesh) {
    const Bounds bounds = boundsOf({&mesh});
    double largest = 0;
    for (int k = 0; k < 3; ++k) {
        largest = std::max({largest, std::abs(bounds.low[k]), std::abs(bounds.high[k])});
    }
    return largest;
}

MeshVertex vertexOf(const Part& part, std::uint32_t i) {
    const float* p = &part.positions[3 * i];
    const float* n = &part.normals[3 * i];
    const float none[2] = {0, 0};
    const float* uv = part.uvs.empty() ? none : &part.uvs[2 * i];
    return {p[0], p[1], p[2], n[0], n[1], n[2], uv[0], uv[1]};
}

MeshVertex weldedVertex(const Part& part, std::uint32_t v, PositionWelder& welder,
                        UvWelder& uvWelder) {
    MeshVertex vertex = vertexOf(part, v);
    const Position moved = welder.weld({vertex[0], vertex[1], vertex[2]});
    std::copy(moved.begin(), moved.end(), vertex.begin());
    const Uv uv = uvWelder.weld(moved, {vertex[6], vertex[7]});
    std::copy(uv.begin(), uv.end(), vertex.begin() + 6);
    return vertex;
}

// Each vertex is welded at its first corner and numbered at its first corner in a triangle
// that keeps its area, as welding and numbering corner by corner would do them, but once:
// a vertex is the corner of several triangles.
Part weldedPart(const Part& part, PositionWelder& welder, UvWelder& uvWelder) {
    Part welded{part.name, part.color, {}, {}, {}, {}};
    VertexIndex index(welded, vertexCount(part));
    welded.indices.reserve(part.indices.size());
    constexpr std::uint32_t unnumbered = UINT32_MAX;
    std::vector<MeshVertex> moved(vertexCount(part));
    std::vector<char> isMoved(vertexCount(part), 0);
    std::vector<std::uint32_t> number(vertexCount(part), unnumbered);
    for (size_t t = 0; t < triangleCount(part); ++t) {
        const std::uint32_t* v = &part.indices[3 * t];
        for (int k = 0; k < 3; ++k) {
            if (!isMoved[v[k]]) {
                moved[v[k]] = weldedVertex(part, v[k], welder, uvWelder);
                isMoved[v[k]] = 1;
            }
        }
        if (hasZeroArea(moved[v[0]], moved[v[1]], moved[v[2]])) continue;
        for (int k = 0; k < 3; ++k) {
            if (number[v[k]] == unnumbered) number[v[k]] = index.indexOf(moved[v[k]]);
            welded.indices.push_back(number[v[k]]);
        }
    }
    if (part.uvs.empty()) welded.uvs.clear();
    return welded;
}

void turnPart(Part& part) {
    for (std::vector<float>* values : {&part.positions, &part.normals}) {
        for (size_t i = 0; i < values->size(); i += 3) {
            (*values)[i] = -(*values)[i] + 0.0f;
            (*values)[i + 2] = -(*values)[i + 2] + 0.0f;
        }
    }
}

// Six decimals hold the smallest scale; the zeros after the last digit are dropped.
std::string decimalText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string digits = text;
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
    return digits;
}

}  // namespace

std::string scaleText(double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale);
    return text;
}

std::string scaleRangeText() {
    return decimalText(smallestScale) + " to " + decimalText(largestScale);
}

std::string detailRangeText() {
    return std::to_string(smallestDetail) + " to " + std::to_string(largestDetail);
}

Mesh weldedMesh(Mesh mesh) {
    PositionWelder welder(weldTolerance * largestCoordinate(mesh));
    Mesh welded{mesh.seed, mesh.generation, {}, mesh.traits};
    for (Part& part : mesh.parts) {
        UvWelder uvWelder;  // each part has its own texture space
        welded.parts.push_back(weldedPart(part, welder, uvWelder));
        part = Part{};
    }
    return welded;
}

Mesh turnedToFront(Mesh mesh) {
    for (Part& part : mesh.parts) turnPart(part);
    return mesh;
}

Mesh standingOnFoot(Mesh mesh) {
    const double foot = boundsOf({&mesh}).low[1];
    for (Part& part : mesh.parts) {
        for (size_t i = 1; i < part.positions.size(); i += 3) {
            part.positions[i] = float(double(part.positions[i]) - foot) + 0.0f;
        }
    }
    return mesh;
}

Mesh modelFileMesh(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                   const Traits& traits, double scale, int detail, Origin origin, SpotStyle spots) {
    Mesh built = buildToadstoolMesh(toadstool, seed, generation, scale, detail, spots);
    built.traits = traits;
    Mesh facing = turnedToFront(weldedMesh(std::move(built)));
    if (origin == Origin::foot) return standingOnFoot(std::move(facing));
    return facing;
}

std::string levelCountFault(size_t count) {
    if (count >= 2 && count <= size_t(largestLevelCount)) return "";
    return "levels of detail need two to " + std::to_string(largestLevelCount) +
           " details, finest first, not " + std::to_string(count);
}

std::string levelsFault(const std::vector<int>& details) {
    if (std::string fault = levelCountFault(details.size()); !fault.empty()) return fault;
    for (size_t k = 0; k < details.size(); ++k) {
        if (!isUsableDetail(details[k])) {
            return "detail " + std::to_string(details[k]) + " is not from " + detailRangeText();
        }
        if (k > 0 && details[k] >= details[k - 1]) {
            return "the details must run from the finest to the coarsest, and " +
                   std::to_string(details[k]) + " follows " + std::to_string(details[k - 1]);
        }
    }
    return "";
}

std::vector<Mesh> levelMeshes(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                              const Traits& traits, double scale, const std::vector<int>& details,
                              Origin origin, SpotStyle spots) {
    std::vector<Mesh> levels;
    for (int detail : details) {
        levels.push_back(
            modelFileMesh(toadstool, seed, generation, traits, scale, detail, origin, spots));
    }
    return levels;
}

std::vector<const Mesh*> levelPointers(const std::vector<Mesh>& levels) {
    std::vector<const Mesh*> pointers;
    for (const Mesh& level : levels) pointers.push_back(&level);
    return pointers;
}

}  // namespace zelkrin::internal
