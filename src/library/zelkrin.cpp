// The library's public face: the model's toadstool and the mesh layer's meshes and writers
// behind the standard-library types of <zelkrin/zelkrin.h>.
#include <zelkrin/zelkrin.h>

#include <cstdio>

#include "mesh/file_mesh.h"
#include "mesh/foot.h"
#include "mesh/gltf.h"
#include "mesh/mesh_check.h"
#include "mesh/obj.h"
#include "mesh/stl.h"
#include "model/presets.h"
#include "model/traits_json.h"

namespace zelkrin {

// The state behind a Toadstool, built once and held as const, so it can be shared without being
// copied. The set traits are kept apart from the merged values because the merged ones no longer
// tell what the caller chose from what the seed gave.
struct Toadstool::Grown {
    internal::GrownToadstool value;
    internal::TraitValues values;  // what it grew from
    Traits set;                    // the traits set in place of the seed's
};

// The free functions below reach a toadstool's shared state through this. It does not check the
// generation, so grow must do that before calling make.
struct detail::Access {
    static Toadstool make(std::uint32_t seed, int generation, const Traits& set) {
        // The caller's traits are laid over the seed's values before growing, so a refused trait
        // throws before any geometry is made.
        const internal::TraitValues values =
            internal::withTraits(internal::traitValuesOf(seed, generation), set);
        return Toadstool(seed, generation,
                         std::make_shared<const Toadstool::Grown>(
                             Toadstool::Grown{internal::grownFrom(values), values, set}));
    }
    static const internal::GrownToadstool& grown(const Toadstool& t) { return t.grown_->value; }
    static const Toadstool::Grown& whole(const Toadstool& t) { return *t.grown_; }
};

namespace {

const std::string software = std::string("libzelkrin ") + ZELKRIN_VERSION;

// A caller's mesh is refused before anything of it is written.
void check(const char* function, const std::string& fault) {
    // Empty text means that no fault was found, so the result of a fault function can be passed
    // straight in.
    if (!fault.empty()) throw std::invalid_argument(std::string(function) + ": " + fault);
}

void checkScale(const char* function, double scale) {
    if (!internal::isUsableScale(scale)) {
        throw std::invalid_argument(std::string(function) + ": the scale must be from " +
                                    internal::scaleRangeText() + ", not " +
                                    internal::scaleText(scale));
    }
}

// What a glTF writer makes, its own refusals (a file past largestGltfBytes, compression in a
// build without it) said in the function's name.
template <typename Write>
std::string gltfWritten(const char* function, Write write) {
    // The work comes in as a callable so that it runs inside this try. Only invalid_argument is
    // reworded; other exceptions, such as bad_alloc, pass through unchanged.
    try {
        return write();
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string(function) + ": " + e.what());
    }
}

// How a caller's mesh stands, measured: the scale it was built at is not part of it.
std::string frameOf(const Mesh& mesh) {
    const internal::Bounds bounds = internal::boundsOf({&mesh});
    char text[64];
    // The height is the difference of the Y bounds, to four significant digits: from -0.5 to 1.5
    // gives "2 units tall", and a height of 12.3456 gives "12.35". The fixed words take 38
    // characters, which leaves the buffer ample room for the number.
    std::snprintf(text, sizeof text, "Y up, %.4g units tall; front view from +Z.",
                  bounds.high[1] - bounds.low[1]);
    return text;
}

}  // namespace

Toadstool::Toadstool(std::uint32_t seed, int generation, std::shared_ptr<const Grown> grown)
    : seed_(seed), generation_(generation), grown_(std::move(grown)) {}

// Grows a real toadstool, seed 0 at the first generation, so a default one has its shared state
// like any other and the accessors need no null check.
Toadstool::Toadstool() : Toadstool(grow(0, firstGeneration)) {}

std::array<float, 3> Toadstool::capColor() const noexcept {
    const internal::Rgb& c = grown_->value.capColor;
    return {c.red, c.green, c.blue};
}

std::array<float, 3> Toadstool::linearCapColor() const noexcept {
    // Each channel is converted on its own. On the sRGB curve 0.5 becomes about 0.214, while 0 and
    // 1 stay as they are.
    const std::array<float, 3> c = capColor();
    return {internal::linearFromSrgb(c[0]), internal::linearFromSrgb(c[1]),
            internal::linearFromSrgb(c[2])};
}

bool Toadstool::hasTraitsOf(const Toadstool& other) const noexcept {
    // Sharing one state settles it without comparing traits. Otherwise only the traits that were
    // set are compared, so seed and generation play no part and two equal answers may still look
    // different.
    return grown_ == other.grown_ || grown_->set == other.grown_->set;
}

Toadstool grow(std::uint32_t seed, int generation) {
    return grow(seed, generation, Traits{});
}

Toadstool grow(std::uint32_t seed, int generation, const Traits& traits) {
    // Both limits are themselves allowed. The "zelkrin::grow: " form of the messages matters to
    // the C interface, which drops a leading "zelkrin::" name up to the first ": " and puts its
    // own function's name there.
    if (generation < firstGeneration || generation > lastGeneration) {
        throw std::invalid_argument(
            "zelkrin::grow: the generation must be from " + std::to_string(firstGeneration) +
            " to " + std::to_string(lastGeneration) + ", not " + std::to_string(generation));
    }
    try {
        return detail::Access::make(seed, generation, traits);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("zelkrin::grow: ") + e.what());
    }
}

Traits traitsOf(const Toadstool& toadstool) {
    // Read from the merged values, so the seed's own choices are included and not just the traits
    // that were set.
    return internal::traitsFrom(detail::Access::whole(toadstool).values);
}

std::string traitsJson(const Traits& traits, bool oneTraitALine) {
    // The qualifier is needed: without it the call would find this function again and recurse.
    return internal::traitsJson(traits, oneTraitALine);
}

std::vector<std::string> presetNames() {
    std::vector<std::string> names;
    for (const internal::Preset& preset : internal::presets()) names.push_back(preset.name);
    return names;
}

Traits presetTraits(const std::string& name) {
    try {
        // The lookup and the parse both sit in the try, so a refusal from either is said in this
        // function's name.
        return internal::traitsFromJson(internal::presetNamed(name).json);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("zelkrin::presetTraits: ") + e.what());
    }
}

Traits traitsFromJson(const std::string& json) {
    try {
        return internal::traitsFromJson(json);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("zelkrin::traitsFromJson: ") + e.what());
    }
}

Mesh buildMesh(const Toadstool& toadstool, const MeshOptions& options) {
    // Scale and detail are refused before any meshing starts.
    checkScale("zelkrin::buildMesh", options.scale);
    if (!internal::isUsableDetail(options.detail)) {
        throw std::invalid_argument("zelkrin::buildMesh: the detail must be from " +
                                    internal::detailRangeText() + ", not " +
                                    std::to_string(options.detail));
    }
    // The mesh gets the traits as the caller set them, not the full list that traitsOf would give.
    return internal::modelFileMesh(detail::Access::grown(toadstool), toadstool.seed(),
                                   toadstool.generation(), detail::Access::whole(toadstool).set,
                                   options.scale, options.detail, options.origin);
}

std::string gltfLodBytes(const Toadstool& toadstool, const std::vector<int>& details, double scale,
                         const GltfOptions& options, Origin origin) {
    checkScale("zelkrin::gltfLodBytes", scale);
    // Checked before levelMeshes, so a bad list of details costs no meshing.
    check("zelkrin::gltfLodBytes", internal::levelsFault(details));
    const std::vector<Mesh> levels = internal::levelMeshes(
        detail::Access::grown(toadstool), toadstool.seed(), toadstool.generation(),
        detail::Access::whole(toadstool).set, scale, details, origin);
    // The lambda refers to local variables, which is sound because gltfWritten runs it before
    // returning. The levels must outlive the call, since the writer is given pointers to them.
    return gltfWritten("zelkrin::gltfLodBytes", [&] {
        return internal::gltfLodFile(internal::levelPointers(levels), details, options.binary,
                                     software, options.compress);
    });
}

std::string gltfBytes(const Mesh& mesh, const GltfOptions& options) {
    // A Mesh is the caller's to alter after buildMesh, so each writer checks it anew.
    check("zelkrin::gltfBytes", internal::meshFault(mesh));
    return gltfWritten("zelkrin::gltfBytes", [&] {
        return internal::gltfFile(mesh, options.binary, software, options.compress);
    });
}

std::string objText(const Mesh& mesh, const std::string& mtlName) {
    check("zelkrin::objText", internal::objMeshFault(mesh));
    // The name is passed on to be written into the OBJ text, so it is checked along with the mesh.
    check("zelkrin::objText", internal::mtlNameFault(mtlName));
    return internal::objFile(mesh, mtlName, software, frameOf(mesh));
}

std::string mtlText(const Mesh& mesh) {
    // The same mesh check as in objText, so a mesh refused for one file of the pair is refused for
    // the other.
    check("zelkrin::mtlText", internal::objMeshFault(mesh));
    return internal::mtlFile(mesh, software);
}

std::string stlBytes(const Mesh& mesh, Base base) {
    check("zelkrin::stlBytes", internal::meshFault(mesh));
    // The foot is flattened only after the check has passed, and the caller's mesh itself stays as
    // it was.
    return internal::stlFile(base == Base::flat ? internal::flatFootMesh(mesh) : mesh, software);
}

const char* version() noexcept {
    return ZELKRIN_VERSION;
}

}  // namespace zelkrin
