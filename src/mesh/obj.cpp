#include "mesh/obj.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "mesh/key_index.h"

namespace zelkrin::internal {

namespace {

// Nine significant digits read back as the same float.
std::string floats(const char* tag, const float* v, int count) {
    char line[128];
    if (count == 2) {
        std::snprintf(line, sizeof line, "%s %.9g %.9g\n", tag, v[0], v[1]);
    } else {
        std::snprintf(line, sizeof line, "%s %.9g %.9g %.9g\n", tag, v[0], v[1], v[2]);
    }
    return line;
}

std::string header(const Mesh& mesh, const std::string& software) {
    const std::string traits = traitsRecord(mesh);
    return "# " + software + ": seed " + std::to_string(mesh.seed) + ", generation " +
           std::to_string(mesh.generation) + "\n" +
           (traits.empty() ? "" : "# traits " + traits + "\n");
}

// Numbers each distinct pair or triple once, from 1, as OBJ's v, vt and vn lines count,
// and writes the line of each new one. Values are told apart by their bits, as they print.
template <int N>
class Numbers {
public:
    explicit Numbers(const char* tag) : tag_(tag) {}

    size_t numberOf(const float* v, std::string& lines) {
        std::array<std::uint32_t, N> key;
        std::memcpy(key.data(), v, sizeof key);
        const auto [number, added] = numbers_.insert(key);
        if (added) lines += floats(tag_, v, N);
        return size_t(number) + 1;
    }

private:
    const char* tag_;
    KeyIndex<std::array<std::uint32_t, N>, WordsHash> numbers_;
};

struct ObjNumbers {
    Numbers<3> positions{"v"};
    Numbers<2> uvs{"vt"};
    Numbers<3> normals{"vn"};
};

// OBJ's v runs up the picture, glTF's (and the mesh's) down.
std::array<float, 2> objUv(const float* uv) {
    return {uv[0], float(1.0 - double(uv[1]))};
}

// A part's new positions, texture coordinates and normals, then its faces, which may name
// those of earlier parts: where two parts meet they share the positions, so importers see
// one surface.
void appendPart(std::string& obj, const Part& part, ObjNumbers& numbers) {
    std::string vertices, faces;
    for (size_t t = 0; t < triangleCount(part); ++t) {
        faces += "f";
        for (int k = 0; k < 3; ++k) {
            const size_t i = part.indices[3 * t + k];
            const size_t v = numbers.positions.numberOf(&part.positions[3 * i], vertices);
            std::string vt;
            if (!part.uvs.empty()) {
                const std::array<float, 2> uv = objUv(&part.uvs[2 * i]);
                vt = std::to_string(numbers.uvs.numberOf(uv.data(), vertices));
            }
            const size_t vn = numbers.normals.numberOf(&part.normals[3 * i], vertices);
            faces += " " + std::to_string(v) + "/" + vt + "/" + std::to_string(vn);
        }
        faces += "\n";
    }
    obj += "o " + part.name + "\n" + vertices + "usemtl " + part.name + "\n" + faces;
}

}  // namespace

std::string objFile(const Mesh& mesh, const std::string& mtlName, const std::string& software,
                    const std::string& frame) {
    std::string obj = header(mesh, software) + "# " + frame + "\n" + "mtllib " + mtlName + "\n";
    ObjNumbers numbers;
    for (const Part& part : mesh.parts) appendPart(obj, part, numbers);
    return obj;
}

std::string mtlFile(const Mesh& mesh, const std::string& software) {
    std::string mtl = header(mesh, software) +
                      "# Kd is linear, as glTF's base colour and Blender's and assimp's readers "
                      "take it.\n";
    for (const Part& part : mesh.parts) {
        const float linear[3] = {linearFromSrgb(part.color[0]), linearFromSrgb(part.color[1]),
                                 linearFromSrgb(part.color[2])};
        mtl += "\nnewmtl " + part.name + "\n" + "Ka 0 0 0\n" + floats("Kd", linear, 3) +
               "Ks 0 0 0\nd 1\nillum 1\n";
    }
    return mtl;
}

}  // namespace zelkrin::internal
