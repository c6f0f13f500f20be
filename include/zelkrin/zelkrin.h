// Zelkrin: the toadstools of the Zelkrin viewer as values and triangle meshes, for any
// program. Needs only the C++17 standard library. Every function may be called on any
// thread at any time; calls share no state, and give the same results on every thread.
//
//     zelkrin::Toadstool t = zelkrin::grow(seed, generation);
//     zelkrin::Mesh m = zelkrin::buildMesh(t, {1.0, 128});   // scale, detail
//     for (const zelkrin::Part& p : m.parts) { ... }         // "cap", "spots", "stem"
//
// Version 4 (soname libzelkrin.so.4) against 3: Mesh gained `traits`, the traits set that
// its files record as zelkrin-export's do, so its layout changed and a program built against
// version 3 must be built again; gltfLodBytes takes at most largestLevelCount details, and no
// glTF past largestGltfBytes is written. The C interface keeps every function of version 3.
// Version 3.2 added traits (<zelkrin/traits.h>): grow with traits, traitsOf, traits as JSON
// and presets; a toadstool now equals another when its traits do too.
// Version 3.1 added stlBytes and the C interface of <zelkrin/zelkrin_c.h>.
// Version 3 (soname libzelkrin.so.3) against 2: MeshOptions gained `origin`, whose
// default puts the stem's foot at y = 0 (Origin::centre keeps version 2's frame), so its
// layout changed and a program built against version 2 must be built again; gltfLodBytes
// takes GltfOptions and an origin. Version 2 against 1: Part gained `uvs`.
#pragma once

#include <zelkrin/limits.h>
#include <zelkrin/mesh.h>
#include <zelkrin/traits.h>
#include <zelkrin/version.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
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
// Moving one copies it: a moved-from toadstool is still the same valid toadstool.
class ZELKRIN_API Toadstool {
public:
    // The first toadstool of seed 0, as grow(0, 1) gives it.
    Toadstool();
    Toadstool(const Toadstool&) = default;
    Toadstool& operator=(const Toadstool&) = default;
    Toadstool(Toadstool&& other) noexcept : Toadstool(static_cast<const Toadstool&>(other)) {}
    Toadstool& operator=(Toadstool&& other) noexcept {
        return *this = static_cast<const Toadstool&>(other);
    }

    std::uint32_t seed() const noexcept { return seed_; }
    int generation() const noexcept { return generation_; }

    // The cap's colour as the viewer shows it on screen: sRGB red, green and blue in [0, 1].
    std::array<float, 3> capColor() const noexcept;

    // The same colour in linear light, as glTF's base colour and the MTL's Kd hold it.
    std::array<float, 3> linearCapColor() const noexcept;

    // A seed, a generation and the traits set make one toadstool.
    friend bool operator==(const Toadstool& a, const Toadstool& b) noexcept {
        return a.seed_ == b.seed_ && a.generation_ == b.generation_ && a.hasTraitsOf(b);
    }
    friend bool operator!=(const Toadstool& a, const Toadstool& b) noexcept { return !(a == b); }

private:
    struct Grown;
    Toadstool(std::uint32_t seed, int generation, std::shared_ptr<const Grown> grown);
    bool hasTraitsOf(const Toadstool& other) const noexcept;

    std::uint32_t seed_;
    int generation_;
    std::shared_ptr<const Grown> grown_;

    friend struct detail::Access;
};

// The toadstool of `seed` after generation - 1 others; throws std::invalid_argument when
// the generation is not from firstGeneration to lastGeneration.
ZELKRIN_API Toadstool grow(std::uint32_t seed, int generation);

// The same with the traits that are set in place of the seed's; with none set it is
// grow(seed, generation). Throws std::invalid_argument naming the first trait out of the
// range <zelkrin/traits.h> states, or in conflict with another, as for the generation.
ZELKRIN_API Toadstool grow(std::uint32_t seed, int generation, const Traits& traits);

// Every trait of the toadstool, the seed's and those it was grown with; capColor is set only
// where it was set, the hue, saturation and value otherwise. Grown again with them, on any
// seed, it is the same toadstool bit for bit.
ZELKRIN_API Traits traitsOf(const Toadstool& toadstool);

// Traits as a JSON object, a member for each trait set, by the names of <zelkrin/traits.h>:
// numbers in as few digits as read back as the same values, colours as "#rrggbb" where they
// are one and [r, g, b] otherwise, spots as [{"place": …, "size": …}, …]; on one line, or
// one trait a line. traitsFromJson reads them, throwing std::invalid_argument for text that
// is no object, an unknown or repeated name or a value of the wrong kind, naming the trait;
// grow checks the ranges.
ZELKRIN_API std::string traitsJson(const Traits& traits, bool oneTraitALine = false);
ZELKRIN_API Traits traitsFromJson(const std::string& json);

// The named looks that ship with the library ("fly-agaric", "pale", …), in alphabetical
// order, and one of them as traits; presetTraits throws std::invalid_argument for a name
// that is none of them, naming them.
ZELKRIN_API std::vector<std::string> presetNames();
ZELKRIN_API Traits presetTraits(const std::string& name);

// How a mesh is sized, sampled and placed: MeshOptions{} for the defaults,
// MeshOptions{scale, detail} or MeshOptions{scale, detail, origin}. One number alone does
// not compile, since it could mean either.
struct MeshOptions {
    MeshOptions() = default;
    MeshOptions(double scale, int detail, Origin origin = Origin::foot)
        : scale(scale), detail(detail), origin(origin) {}

    double scale = 1.0;            // multiplies every position
    int detail = defaultDetail;    // sectors around; each profile takes detail / 2 samples
    Origin origin = Origin::foot;  // the stem's foot at y = 0, or the middle of the height
};

// Its mesh, with texture coordinates: the shape, the colour and the spots are the seed's
// at every detail, and detail 64 is the viewer's own sampling; its seed, generation and
// traits are the toadstool's. Throws std::invalid_argument
// when the scale is not from smallestScale to largestScale, where float keeps every
// position apart, or the detail not from smallestDetail to largestDetail.
ZELKRIN_API Mesh buildMesh(const Toadstool& toadstool, const MeshOptions& options);

// The same at a scale with the default detail. The scale must be a floating-point value:
// buildMesh(t, 128) does not compile, where 128 could be meant as a detail.
template <typename Scale, typename = std::enable_if_t<std::is_floating_point_v<Scale>>>
Mesh buildMesh(const Toadstool& toadstool, Scale scale) {
    return buildMesh(toadstool, MeshOptions{double(scale), defaultDetail});
}

// The files zelkrin-export writes: binary glTF (.glb) or glTF JSON with its buffer embedded
// (.gltf) with the mesh's seed, generation and traits set in the extras of the asset and the
// node "toadstool"; an OBJ that names `mtlName` on its mtllib line, and its MTL with linear
// colours, both with them in their first comments; one mesh and material for each part,
// under their part's name. A part without triangles
// (the spots of a coarse detail may have none) is left out of the glTF and has no faces in
// the OBJ. Each writer takes a mesh that keeps the contract of <zelkrin/mesh.h>, which
// it checks first, throwing std::invalid_argument that names the part and its fault; a
// mesh also needs a part and a triangle. The OBJ and MTL also throw for part names that
// are not distinct or hold a space, and for an `mtlName` that is empty or holds a space or
// a control character.
//
// How gltfBytes writes: binary or JSON, and compressed for the web (EXT_meshopt_compression
// with KHR_mesh_quantization, both required of a reader: positions in 16 bits within the
// tolerance that the asset's extras state as positionTolerance, normals in 8 bits,
// texture coordinates in 16). gltfBytes(mesh, {}) writes binary glTF. A file that would pass
// largestGltfBytes (4 GiB) is refused with std::invalid_argument before it is built.
struct GltfOptions {
    bool binary = true;
    bool compress = false;
};
ZELKRIN_API std::string gltfBytes(const Mesh& mesh, const GltfOptions& options);

// The same, uncompressed: binary when `binary` is true. Only a bool is taken, so that
// gltfBytes(mesh, {}) means GltfOptions{}.
template <typename Binary, typename = std::enable_if_t<std::is_same_v<Binary, bool>>>
std::string gltfBytes(const Mesh& mesh, Binary binary) {
    return gltfBytes(mesh, GltfOptions{binary, false});
}

ZELKRIN_API std::string objText(const Mesh& mesh, const std::string& mtlName);
ZELKRIN_API std::string mtlText(const Mesh& mesh);

// A binary STL of the mesh, as zelkrin-export writes one: one unit a millimetre, z up with
// the front to -y, standing on z = 0, on a flat disc cut from the stem's foot or on its
// dome; its header names the library, the seed, the generation and the traits set where they
// fit. Throws as gltfBytes.
ZELKRIN_API std::string stlBytes(const Mesh& mesh, Base base = Base::flat);

// Levels of detail of the toadstool in one glTF, as gltfBytes writes one mesh: the node
// "toadstool_LOD0" holds the first detail's mesh and names, through the MSFT_lod extension,
// a node for each later one ("toadstool_LOD1" …, their parts "cap_LOD1" …, as engines'
// importers group levels), each the mesh that buildMesh gives at that detail; its extras'
// MSFT_screencoverage say down to which share of the screen each level serves, and every
// level's parts share three materials. Throws std::invalid_argument for a scale as
// buildMesh does, for fewer than two details or more than largestLevelCount, one not from
// smallestDetail to largestDetail, or details that do not run from finest to coarsest, and
// for a file past largestGltfBytes.
ZELKRIN_API std::string gltfLodBytes(const Toadstool& toadstool, const std::vector<int>& details,
                                     double scale, const GltfOptions& options,
                                     Origin origin = Origin::foot);

// The same, uncompressed: binary when `binary` is true.
template <typename Binary, typename = std::enable_if_t<std::is_same_v<Binary, bool>>>
std::string gltfLodBytes(const Toadstool& toadstool, const std::vector<int>& details, double scale,
                         Binary binary) {
    return gltfLodBytes(toadstool, details, scale, GltfOptions{binary, false});
}

// The version of the library the program runs with, as "4.0.0"; the header's own is in
// ZELKRIN_VERSION_MAJOR, _MINOR and _PATCH.
ZELKRIN_API const char* version() noexcept;

}  // namespace zelkrin
