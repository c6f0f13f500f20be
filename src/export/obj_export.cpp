/*
 * Builds the Wavefront texts of a toadstool mesh in memory: objFile gives the geometry and mtlFile
 * the materials. Both walk cap, spots and stem and take the material name from the part's name, so
 * each usemtl in one text finds its newmtl in the other.
 */
#include "export/obj_export.h"

#include <cstdio>

namespace zelkrin {

namespace {

// Nine significant digits read back as the same float.
std::string floats(const char* tag, const float* v) {
    char line[128];
    // Nine digits with sign, point and exponent take at most 15 characters, so three numbers and a
    // short tag stay far below 128.
    std::snprintf(line, sizeof line, "%s %.9g %.9g %.9g\n", tag, v[0], v[1], v[2]);
    return line;
}

std::string header(const ToadstoolMesh& mesh, const std::string& generator) {
    return "# " + generator + ": seed " + std::to_string(mesh.seed) + ", generation " +
           std::to_string(mesh.generation) + "\n";
}

// Vertex i of a part is "v" and "vn" number first + i: positions and normals pair up.
void appendPart(std::string& obj, const MeshPart& part, size_t first) {
    obj += "o " + part.name + "\nusemtl " + part.name + "\n";
    for (size_t i = 0; i < part.vertexCount(); ++i) obj += floats("v", &part.positions[3 * i]);
    for (size_t i = 0; i < part.vertexCount(); ++i) obj += floats("vn", &part.normals[3 * i]);
    for (size_t t = 0; t < part.triangleCount(); ++t) {
        obj += "f";
        for (int k = 0; k < 3; ++k) {
            const std::string n = std::to_string(first + part.indices[3 * t + k]);
            obj += " " + n + "//" + n;
        }
        obj += "\n";
    }
}

}  // namespace

std::string objFile(const ToadstoolMesh& mesh, const std::string& mtlName,
                    const std::string& generator) {
    std::string obj = header(mesh, generator) +
                      "# Units as in the viewer: y up, about 10 units tall, at --scale.\n" +
                      "mtllib " + mtlName + "\n";
    // OBJ numbers vertices from 1 and through the whole file, not per object. If the cap has 100
    // vertices, the spots start at 101 and their index 0 is written as 101//101, the empty middle
    // meaning no texture coordinate.
    size_t first = 1;
    for (const MeshPart* part : {&mesh.cap, &mesh.spots, &mesh.stem}) {
        appendPart(obj, *part, first);
        first += part->vertexCount();
    }
    return obj;
}

std::string mtlFile(const ToadstoolMesh& mesh, const std::string& generator) {
    std::string mtl = header(mesh, generator);
    for (const MeshPart* part : {&mesh.cap, &mesh.spots, &mesh.stem}) {
        mtl += "\nnewmtl " + part->name + "\n" + "Ka 0 0 0\n" + floats("Kd", part->color) +
               "Ks 0 0 0\nd 1\nillum 1\n";
    }
    return mtl;
}

}  // namespace zelkrin
