// Zelkrin: the toadstools of the Zelkrin viewer as values and triangle meshes, for any
// program. Needs only the C++17 standard library. Every function may be called on any
// thread at any time; calls share no state, and give the same results on every thread.
//
//     zelkrin::Toadstool t = zelkrin::grow(seed, generation);
//     zelkrin::Mesh m = zelkrin::buildMesh(t, 1.0);
//     for (const zelkrin::Part& p : m.parts) { ... }   // "cap", "spots", "stem"
#pragma once

#include <zelkrin/limits.h>
#include <zelkrin/mesh.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#if defined(ZELKRIN_BUILDING_LIBRARY)
#define ZELKRIN_API __attribute__((visibility("default")))
#else
#define ZELKRIN_API
#endif

namespace zelkrin {

namespace detail {
struct Access;
}

// A seed's toadstool: the one the viewer shows after generation - 1 presses of r, when it
// started in second `seed`. Copies are cheap and share the toadstool, which never changes.
class ZELKRIN_API Toadstool {
public:
    std::uint32_t seed() const noexcept { return seed_; }
    int generation() const noexcept { return generation_; }

    // The cap's colour as the viewer shows it on screen: sRGB red, green and blue in [0, 1].
    std::array<float, 3> capColor() const noexcept;

private:
    struct Grown;
    Toadstool(std::uint32_t seed, int generation, std::shared_ptr<const Grown> grown);

    std::uint32_t seed_;
    int generation_;
    std::shared_ptr<const Grown> grown_;

    friend struct detail::Access;
};

// The toadstool of `seed` after generation - 1 others; throws std::invalid_argument when
// the generation is not from firstGeneration to lastGeneration.
ZELKRIN_API Toadstool grow(std::uint32_t seed, int generation);

// Its mesh with every position multiplied by `scale`; throws std::invalid_argument when
// the scale is not from smallestScale to largestScale, where float keeps every position apart.
ZELKRIN_API Mesh buildMesh(const Toadstool& toadstool, double scale);

// The files zelkrin-export writes: binary glTF (.glb) or glTF JSON with its buffer embedded
// (.gltf) with seed and generation in the extras of the asset and the node "toadstool";
// an OBJ that names `mtlName` on its mtllib line, and its MTL with linear colours; one
// mesh and material for each part, under their part's name.
ZELKRIN_API std::string gltfBytes(const Mesh& mesh, bool binary);
ZELKRIN_API std::string objText(const Mesh& mesh, const std::string& mtlName);
ZELKRIN_API std::string mtlText(const Mesh& mesh);

// The library's version, as "1.0.0".
ZELKRIN_API const char* version() noexcept;

}  // namespace zelkrin
