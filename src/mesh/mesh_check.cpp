/*
 * Checks a mesh and the names that go with it, and describes the first fault as text. meshFault
 * runs partFault on each part in turn and puts the part's number and name before what it reports;
 * objMeshFault runs meshFault first and then adds its own rules for names. The helpers return a
 * phrase that starts with a verb, such as "has no name", so that it reads on from that prefix.
 * Their order matters, since later checks index arrays whose sizes earlier ones have confirmed.
 */
#include "mesh/mesh_check.h"

#include <zelkrin/limits.h>

#include <cmath>
#include <set>

namespace zelkrin::internal {

namespace {

bool isControl(char c) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xc3 would be negative there and
    // pass for a control character. A plain space, 0x20, is not one.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

bool holdsSpace(const std::string& text) {
    for (char c : text) {
        if (c == ' ' || isControl(c)) return true;
    }
    return false;
}

std::string partText(size_t index, const Part& part) {
    return "part " + std::to_string(index) + " \"" + part.name + "\"";
}

std::string finiteFault(const std::vector<float>& values, const char* what) {
    for (size_t i = 0; i < values.size(); ++i) {
        // Catches NaN as well as both infinities. The position reported counts single floats, not
        // vertices: 7 is the y of vertex 2 in an array of triples.
        if (!std::isfinite(values[i])) {
            return std::string("has a ") + what + " value that is not finite, at " +
                   std::to_string(i);
        }
    }
    return "";
}

std::string coordinatesFault(const std::vector<float>& values, const char* what) {
    if (values.size() % 3 != 0) {
        return std::string("has ") + std::to_string(values.size()) + " " + what +
               " values, not three for each vertex";
    }
    return finiteFault(values, what);
}

// Colours and texture coordinates are stored as fractions: a value past 0 or 1 is no
// colour, and no 16-bit texture coordinate of a compressed file.
template <typename Values>
std::string unitRangeFault(const Values& values, const char* what) {
    for (size_t i = 0; i < values.size(); ++i) {
        // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
        // a fault too. For colours this is the only check that stops NaN.
        if (!(values[i] >= 0.0f && values[i] <= 1.0f)) {
            return std::string("has a ") + what + " value of " + std::to_string(values[i]) +
                   " at " + std::to_string(i) + ", outside 0 to 1";
        }
    }
    return "";
}

// Texture coordinates are optional: none, or two for each vertex.
std::string uvsFault(const Part& part) {
    if (part.uvs.empty()) return "";
    if (part.uvs.size() != 2 * vertexCount(part)) {
        return "has " + std::to_string(part.uvs.size()) +
               " texture coordinate values, not two for each of its " +
               std::to_string(vertexCount(part)) + " vertices";
    }
    // Comes before the range check so that NaN or infinity is reported as not finite rather than
    // as out of range.
    if (std::string fault = finiteFault(part.uvs, "texture coordinate"); !fault.empty()) {
        return fault;
    }
    return unitRangeFault(part.uvs, "texture coordinate");
}

// A normal of another length would be quantized past 8 bits, or light the part wrongly.
std::string normalLengthFault(const Part& part) {
    for (size_t v = 0; v < vertexCount(part); ++v) {
        const float* n = &part.normals[3 * v];
        const double length =
            std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        // A NaN length would pass, as its comparison is false, so partFault must have found the
        // normals finite before this runs.
        if (std::fabs(length - 1.0) > normalLengthTolerance) {
            return "has a normal of length " + std::to_string(length) + " at vertex " +
                   std::to_string(v) + ", not of unit length";
        }
    }
    return "";
}

std::string partFault(const Part& part) {
    for (char c : part.name) {
        if (isControl(c)) return "has a control character in its name";
    }
    if (part.name.empty()) return "has no name";
    if (std::string fault = coordinatesFault(part.positions, "position"); !fault.empty()) {
        return fault;
    }
    if (std::string fault = coordinatesFault(part.normals, "normal"); !fault.empty()) {
        return fault;
    }
    // Must come before normalLengthFault, which reads three normal floats for each position
    // without looking at the size of the normals.
    if (part.normals.size() != part.positions.size()) {
        return "has " + std::to_string(part.normals.size() / 3) + " normals for " +
               std::to_string(vertexCount(part)) + " vertices";
    }
    if (std::string fault = normalLengthFault(part); !fault.empty()) return fault;
    if (std::string fault = uvsFault(part); !fault.empty()) return fault;
    if (std::string fault = unitRangeFault(part.color, "colour"); !fault.empty()) return fault;
    if (part.indices.size() % 3 != 0) {
        return "has " + std::to_string(part.indices.size()) +
               " indices, not three for each triangle";
    }
    for (size_t i = 0; i < part.indices.size(); ++i) {
        // Indices count from 0, so with 4 vertices 3 is the last one allowed. A part without
        // vertices passes only if it has no indices either.
        if (part.indices[i] >= vertexCount(part)) {
            return "has index " + std::to_string(part.indices[i]) + " at " + std::to_string(i) +
                   ", past its " + std::to_string(vertexCount(part)) + " vertices";
        }
    }
    return "";
}

}  // namespace

std::string meshFault(const Mesh& mesh) {
    if (mesh.parts.empty()) return "the mesh has no parts";
    for (size_t i = 0; i < mesh.parts.size(); ++i) {
        const std::string fault = partFault(mesh.parts[i]);
        if (!fault.empty()) return partText(i, mesh.parts[i]) + " " + fault;
    }
    // A part may be empty, as the spots of a coarse detail can be; the mesh may not.
    if (triangleCount(mesh) == 0) return "the mesh has no triangles";
    return "";
}

std::string objMeshFault(const Mesh& mesh) {
    // Has to pass first: it refuses control characters in names, so holdsSpace below can only find
    // a plain space and its message is exact.
    if (std::string fault = meshFault(mesh); !fault.empty()) return fault;
    std::set<std::string> names;
    for (size_t i = 0; i < mesh.parts.size(); ++i) {
        const Part& part = mesh.parts[i];
        if (holdsSpace(part.name)) return partText(i, part) + " has a space in its name";
        // insert gives false in `second` when the name is already in the set. Names are compared
        // byte by byte, so "Cap" and "cap" are distinct.
        if (!names.insert(part.name).second) {
            return partText(i, part) + " has the name of an earlier part";
        }
    }
    return "";
}

std::string mtlNameFault(const std::string& mtlName) {
    if (mtlName.empty()) return "the material file's name is empty";
    if (holdsSpace(mtlName)) {
        return "the material file's name \"" + mtlName + "\" holds a space or a control character";
    }
    return "";
}

}  // namespace zelkrin::internal
