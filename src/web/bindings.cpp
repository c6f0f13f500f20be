// The library for JavaScript, as index.js calls it: index.js checks every argument first and
// hands over only values of the types these functions take, so that nothing here reads a
// JavaScript value that could throw. A grown toadstool crosses as a handle that index.js
// owns and frees; every other value as a plain JavaScript value or a typed array copied out
// of the module's memory.
//
// Nothing is thrown out of the module: a JavaScript error thrown across its frames unwinds
// none of them, and an uncaught C++ exception reaches JavaScript as a bare number, so that
// either leaves behind what the frames held (their stack and their heap) until the module
// runs out of memory. A call the library refuses returns { error, kind } instead, and
// index.js throws it.
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <zelkrin/zelkrin.h>

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "mesh/file_mesh.h"
#include "model/traits.h"
#include "model/traits_json.h"

namespace {

using emscripten::val;

// The library's message under the package's name of the function: "zelkrin::grow: …"
// becomes "grow: …".
std::string packageMessage(const std::string& message) {
    const std::string library = "zelkrin::";
    return message.rfind(library, 0) == 0 ? message.substr(library.size()) : message;
}

val refusal(const char* kind, const std::string& message) {
    val out = val::object();
    out.set("error", message);
    out.set("kind", std::string(kind));
    return out;
}

// { value: call() }, or the library's refusal: a RangeError for an argument it refuses, an
// Error for anything else (memory that cannot be had among them).
template <typename Call>
val outcome(const char* function, Call call) {
    try {
        val out = val::object();
        out.set("value", call());
        return out;
    } catch (const std::invalid_argument& e) {
        return refusal("RangeError", packageMessage(e.what()));
    } catch (const std::bad_alloc&) {
        return refusal("Error", std::string(function) + ": out of memory");
    } catch (const std::exception& e) {
        return refusal("Error", std::string(function) + ": " + e.what());
    }
}

template <typename T>
val pair(T low, T high) {
    val out = val::array();
    out.call<void>("push", low);
    out.call<void>("push", high);
    return out;
}

// The ranges that index.js checks the arguments against, as <zelkrin/limits.h> states them.
val limits() {
    val out = val::object();
    out.set("seed", pair<double>(0, std::numeric_limits<std::uint32_t>::max()));
    out.set("generation", pair(zelkrin::firstGeneration, zelkrin::lastGeneration));
    out.set("detail", pair(zelkrin::smallestDetail, zelkrin::largestDetail));
    out.set("scale", pair(zelkrin::smallestScale, zelkrin::largestScale));
    out.set("scaleText", zelkrin::internal::scaleRangeText());
    return out;
}

// The names of the colour traits, which index.js checks to be colours; the number traits are
// those of traitRanges.
val colorTraitNames() {
    val names = val::array();
    for (const auto& trait : zelkrin::internal::colorTraits()) {
        names.call<void>("push", std::string(trait.name));
    }
    return names;
}

// The traits set, as JSON that index.js wrote from the caller's object, or "" for none.
zelkrin::Traits traitsFromText(const char* call, const std::string& json) {
    if (json.empty()) return {};
    try {
        return zelkrin::internal::traitsFromJson(json);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string(call) + ": " + e.what());
    }
}

val grow(double seed, int generation, const std::string& traitsJson) {
    return outcome("grow", [&] {
        return zelkrin::grow(std::uint32_t(seed), generation, traitsFromText("grow", traitsJson));
    });
}

// Every trait of a grown toadstool, each trait's range and the presets, as JSON.
std::string allTraits(const zelkrin::Toadstool& t) {
    return zelkrin::traitsJson(zelkrin::traitsOf(t));
}

std::string traitRanges() {
    return zelkrin::internal::traitRangesJson();
}

std::string presets() {
    return zelkrin::internal::presetsJson();
}

val colour(const std::array<float, 3>& c) {
    val array = val::array();
    for (float v : c) array.call<void>("push", v);
    return array;
}

// What a grown toadstool shows to JavaScript.
val describe(const zelkrin::Toadstool& t) {
    val out = val::object();
    out.set("seed", t.seed());
    out.set("generation", t.generation());
    out.set("capColor", colour(t.capColor()));
    out.set("linearCapColor", colour(t.linearCapColor()));
    return out;
}

template <typename T>
val typedArray(const std::vector<T>& values) {
    // A view of the module's memory, copied out: the vector goes when the call ends.
    return val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice");
}

val bytesValue(const std::string& bytes) {
    return val(emscripten::typed_memory_view(bytes.size(),
                                             reinterpret_cast<const unsigned char*>(bytes.data())))
        .call<val>("slice");
}

val meshValue(const zelkrin::Mesh& mesh) {
    val parts = val::array();
    for (const zelkrin::Part& p : mesh.parts) {
        val part = val::object();
        part.set("name", p.name);
        part.set("color", colour(p.color));
        part.set("positions", typedArray(p.positions));
        part.set("normals", typedArray(p.normals));
        part.set("uvs", typedArray(p.uvs));
        part.set("indices", typedArray(p.indices));
        parts.call<void>("push", part);
    }
    val out = val::object();
    out.set("seed", mesh.seed);
    out.set("generation", mesh.generation);
    out.set("parts", parts);
    return out;
}

zelkrin::Origin originOf(bool centre) {
    return centre ? zelkrin::Origin::centre : zelkrin::Origin::foot;
}

val buildMesh(const zelkrin::Toadstool& t, double scale, int detail, bool centre) {
    return outcome("buildMesh", [&] {
        return meshValue(zelkrin::buildMesh(t, {scale, detail, originOf(centre)}));
    });
}

// A caller's mesh as index.js hands it over: each part's name a string, its colour a
// Float32Array of three, its positions, normals and texture coordinates Float32Arrays and
// its indices a Uint32Array.
zelkrin::Mesh meshOf(double seed, int generation, const val& parts) {
    zelkrin::Mesh mesh{std::uint32_t(seed), generation, {}};
    const unsigned count = parts["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        const val p = parts[i];
        zelkrin::Part part;
        part.name = p["name"].as<std::string>();
        const std::vector<float> color =
            emscripten::convertJSArrayToNumberVector<float>(p["color"]);
        part.color = {color.at(0), color.at(1), color.at(2)};
        part.positions = emscripten::convertJSArrayToNumberVector<float>(p["positions"]);
        part.normals = emscripten::convertJSArrayToNumberVector<float>(p["normals"]);
        part.uvs = emscripten::convertJSArrayToNumberVector<float>(p["uvs"]);
        part.indices = emscripten::convertJSArrayToNumberVector<std::uint32_t>(p["indices"]);
        mesh.parts.push_back(std::move(part));
    }
    return mesh;
}

// The mesh's traits come as JSON, as index.js wrote them from the mesh's own, so that its
// file records them.
val gltfBytes(double seed, int generation, const std::string& traitsJson, const val& parts,
              bool binary) {
    return outcome("gltfBytes", [&] {
        zelkrin::Mesh mesh = meshOf(seed, generation, parts);
        mesh.traits = traitsFromText("gltfBytes", traitsJson);
        return bytesValue(zelkrin::gltfBytes(mesh, binary));
    });
}

// Levels of detail, finest first, as the library writes them; `details` an array of whole
// numbers.
val gltfLodBytes(const zelkrin::Toadstool& t, const val& details, double scale, bool centre,
                 bool binary) {
    return outcome("gltfLodBytes", [&] {
        const std::vector<int> levels = emscripten::convertJSArrayToNumberVector<int>(details);
        return bytesValue(zelkrin::gltfLodBytes(
            t, levels, scale, zelkrin::GltfOptions{binary, false}, originOf(centre)));
    });
}

std::string version() {
    return zelkrin::version();
}

}  // namespace

EMSCRIPTEN_BINDINGS(zelkrin) {
    // A grown toadstool, held by the value that index.js's grow gives and freed with it.
    emscripten::class_<zelkrin::Toadstool>("GrownToadstool");
    emscripten::function("limits", &limits);
    emscripten::function("colorTraitNames", &colorTraitNames);
    emscripten::function("grow", &grow);
    emscripten::function("describe", &describe);
    emscripten::function("traitsOf", &allTraits);
    emscripten::function("traitRanges", &traitRanges);
    emscripten::function("presets", &presets);
    emscripten::function("buildMesh", &buildMesh);
    emscripten::function("gltfBytes", &gltfBytes);
    emscripten::function("gltfLodBytes", &gltfLodBytes);
    emscripten::function("version", &version);
}
