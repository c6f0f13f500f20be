// Grows toadstools on a thread each and compares every mesh with the OBJ that
// zelkrin-export wrote for the same seed and generation.
//   consumer SEED GENERATION OBJ [SEED GENERATION OBJ ...]
#include <zelkrin/zelkrin.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Corner = std::array<float, 8>;  // position, normal, texture coordinates

// Each part's triangle corners as an OBJ reader sees them, v up the picture.
std::map<std::string, std::vector<Corner>> objCorners(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::map<std::string, std::vector<std::vector<float>>> values;  // by tag
    std::map<std::string, std::vector<Corner>> parts;
    std::string line, part;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        // Faces are filed under the latest "o" name, so an "o" line has to come before the faces
        // of its part.
        if (tag == "o") fields >> part;
        if (tag == "v" || tag == "vt" || tag == "vn") {
            std::vector<float> numbers;
            for (std::string number; fields >> number;) {
                // Main compares floats exactly, so each decimal goes straight to the nearest
                // float; reading it as a double first could round twice.
                numbers.push_back(std::strtof(number.c_str(), nullptr));
            }
            values[tag].push_back(numbers);
        }
        if (tag == "f") {
            for (int k = 0; k < 3; ++k) {
                std::string corner;
                fields >> corner;
                // A corner reads position/texture/normal, so "5/7/6" has slashes at 1 and 3 and
                // the middle piece is "7". OBJ numbers count from 1, hence the - 1, and at()
                // throws for a number past the values read so far.
                const size_t first = corner.find('/'), second = corner.find('/', first + 1);
                const auto& p = values["v"].at(std::stoul(corner.substr(0, first)) - 1);
                const auto& t =
                    values["vt"].at(std::stoul(corner.substr(first + 1, second - first - 1)) - 1);
                const auto& n = values["vn"].at(std::stoul(corner.substr(second + 1)) - 1);
                // Only three corners of a face are read, so the file must hold triangles. The
                // normal goes before the texture coordinates here, the reverse of their order in
                // the face.
                parts[part].push_back(
                    {p.at(0), p.at(1), p.at(2), n.at(0), n.at(1), n.at(2), t.at(0), t.at(1)});
            }
        }
    }
    return parts;
}

// Follows the indices to one entry per triangle corner, so the order of triangles counts but the
// numbering of vertices does not.
std::vector<Corner> meshCorners(const zelkrin::Part& part) {
    std::vector<Corner> corners;
    for (std::uint32_t i : part.indices) {
        const float* p = &part.positions[3 * i];
        const float* n = &part.normals[3 * i];
        const float* uv = &part.uvs[2 * i];
        // v is turned over to match the OBJ's, so 0.25 becomes 0.75. As main compares exactly, a
        // different rounding here could show up as a difference.
        corners.push_back({p[0], p[1], p[2], n[0], n[1], n[2], uv[0], float(1.0 - double(uv[1]))});
    }
    return corners;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (argc - 1) % 3 != 0) {
        std::fprintf(stderr, "usage: %s SEED GENERATION OBJ...\n", argv[0]);
        return 2;
    }
    const int count = (argc - 1) / 3;
    // Sized before a thread starts: each thread writes only its own element, and the vector never
    // moves them.
    std::vector<zelkrin::Mesh> meshes(size_t(count), zelkrin::Mesh{});
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        // i is copied because the loop goes on changing it. The arguments must be ones that grow
        // accepts, since an exception leaving a thread ends the program.
        threads.emplace_back([&, i] {
            const auto seed = std::uint32_t(std::strtoul(argv[1 + 3 * i], nullptr, 10));
            const zelkrin::Toadstool t = zelkrin::grow(seed, std::atoi(argv[2 + 3 * i]));
            meshes[size_t(i)] = zelkrin::buildMesh(t, {1.0, zelkrin::defaultDetail});
        });
    }
    // No mesh may be read before this point, as the threads may still be writing.
    for (std::thread& thread : threads) thread.join();

    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const auto obj = objCorners(argv[3 + 3 * i]);
        const zelkrin::Mesh& mesh = meshes[size_t(i)];
        const char* names[] = {"cap", "spots", "stem"};
        for (size_t k = 0; k < 3; ++k) {
            const zelkrin::Part& part = mesh.parts.at(k);
            // The order of the tests matters: at() is reached only once count() has found the
            // part.
            if (part.name != names[k] || !obj.count(part.name) ||
                meshCorners(part) != obj.at(part.name)) {
                std::fprintf(stderr, "seed %s generation %s: part %s differs from %s\n",
                             argv[1 + 3 * i], argv[2 + 3 * i], names[k], argv[3 + 3 * i]);
                ++failures;
            }
        }
    }
    try {
        // The empty catch below is the passing path; an exception of another type would leave
        // main.
        zelkrin::grow(1, 0);
        std::fprintf(stderr, "generation 0 was accepted\n");
        ++failures;
    } catch (const std::invalid_argument&) {
    }
    if (failures) return 1;
    std::printf(
        "%d toadstools grown on %d threads match the exporter's OBJ files (libzelkrin %s)\n", count,
        count, zelkrin::version());
    return 0;
}
