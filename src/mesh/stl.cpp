#include "mesh/stl.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "mesh/little_endian.h"

namespace zelkrin::internal {

namespace {

using Point = std::array<float, 3>;

constexpr size_t headerSize = 80;

// A quarter turn about x takes y up to z up and the front from +z to -y; the same
// position gives the same bits every time, so the surface stays closed. + 0.0f makes
// every zero positive, which readers that weld by bits need.
Point slicerPoint(const float* p, float lowest) {
    return {p[0] + 0.0f, -p[2] + 0.0f, (p[1] - lowest) + 0.0f};
}

Point facetNormal(const Point& a, const Point& b, const Point& c) {
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const std::array<float, 3> n =
        unitNormal(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
    return {n[0] + 0.0f, n[1] + 0.0f, n[2] + 0.0f};
}

void appendFloats(std::string& out, const Point& p) {
    for (float f : p) appendLittleEndian(out, f);
}

// The room a program's name and version take at the header's start, as far as the traits
// are concerned: they go in where they fit after this much, whichever program writes, so
// that the library's file holds them where zelkrin-export's does ("zelkrin-export 4.0.0"
// is 20 characters, "libzelkrin 4.0.0" 16).
constexpr size_t softwareRoom = 24;

// Not "solid" at the start, which readers take for the text format.
// The traits follow where the header has room for them all; a part of them would not
// make the toadstool again, so the header then says that they are left out, in words
// short enough to fit after the longest seed and generation. NULs follow the text, at
// least one even at the last seed and generation: readers print the header as a C string
// (admesh does), and without one they go on into their own memory.
std::string header(const Mesh& mesh, const std::string& software) {
    const std::string made =
        ": seed " + std::to_string(mesh.seed) + ", generation " + std::to_string(mesh.generation);
    const std::string traits = traitsRecord(mesh);
    const std::string record = ", traits " + traits;
    std::string text = software + made;
    if (traits.empty()) {
        text += ", millimetres, Z up";
    } else if (std::max(software.size(), softwareRoom) + made.size() + record.size() <
               headerSize) {
        text += record;
    } else {
        text += ", traits left out";
    }
    text.resize(headerSize, '\0');
    return text;
}

}  // namespace

std::string stlFile(const Mesh& mesh, const std::string& software) {
    const size_t triangles = triangleCount(mesh);
    std::string out = header(mesh, software);
    out.reserve(headerSize + 4 + 50 * triangles);
    appendLittleEndian(out, std::uint32_t(triangles));
    const float lowest = float(boundsOf({&mesh}).low[1]);
    for (const Part& part : mesh.parts) {
        for (size_t t = 0; t < triangleCount(part); ++t) {
            Point corners[3];
            for (int k = 0; k < 3; ++k) {
                corners[k] = slicerPoint(&part.positions[3 * part.indices[3 * t + k]], lowest);
            }
            appendFloats(out, facetNormal(corners[0], corners[1], corners[2]));
            for (const Point& corner : corners) appendFloats(out, corner);
            out.append(2, '\0');  // no attributes
        }
    }
    return out;
}

}  // namespace zelkrin::internal
