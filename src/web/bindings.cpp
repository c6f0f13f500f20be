// The library for JavaScript: grow, buildMesh and gltfBytes as the package's module gives
// them. A grown toadstool crosses as a handle that index.js owns and frees; every other
// value as a plain JavaScript value or a typed array copied out of the module's memory. A
// bad argument throws a RangeError or TypeError in the exporter's words, under the
// package's names.
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <zelkrin/zelkrin.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "mesh/file_mesh.h"
#include "model/traits_json.h"

namespace {

using emscripten::val;
using zelkrin::internal::detailRangeText;
using zelkrin::internal::scaleRangeText;

[[noreturn]] void fail(const char* kind, const std::string& message) {
    val::global(kind).new_(message).throw_();
}

// A number, or a TypeError in the exporter's words that says what was given instead.
double number(const val& value, const std::string& name, const std::string& range) {
    const std::string type = value.typeOf().as<std::string>();
    if (type == "undefined") fail("TypeError", name + " must be " + range + ", not left out");
    if (type != "number") {
        const char* article = type == "object" ? "an " : "a ";
        fail("TypeError", name + " must be " + range + ", not " + article + type);
    }
    return value.as<double>();
}

// A whole number in [low, high], or a TypeError or RangeError in the exporter's words.
double wholeNumber(const val& value, const std::string& name, double low, double high) {
    const std::string range = "a whole number from " + std::to_string((long long)low) + " to " +
                              std::to_string((long long)high);
    const double n = number(value, name, range);
    if (!(n >= low && n <= high) || std::floor(n) != n) {
        fail("RangeError",
             name + " must be " + range + ", not " + value.call<std::string>("toString"));
    }
    return n;
}

// The library's call, its std::invalid_argument thrown on as a RangeError under the
// package's own name of the function.
template <typename Call>
auto checked(Call call) {
    try {
        return call();
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        const std::string library = "zelkrin::";
        fail("RangeError",
             message.rfind(library, 0) == 0 ? message.substr(library.size()) : message);
    }
}

// The traits that index.js hands over as JSON, which it wrote from the caller's object.
zelkrin::Traits traitsFromText(const val& json) {
    if (json.isUndefined()) return {};
    try {
        return zelkrin::internal::traitsFromJson(json.as<std::string>());
    } catch (const std::invalid_argument& e) {
        fail("RangeError", std::string("grow: ") + e.what());
    }
}

zelkrin::Toadstool grow(const val& seed, const val& generation, const val& traitsJson) {
    const auto s = std::uint32_t(wholeNumber(seed, "seed", 0, 4294967295.0));
    const int g = int(
        wholeNumber(generation, "generation", zelkrin::firstGeneration, zelkrin::lastGeneration));
    const zelkrin::Traits traits = traitsFromText(traitsJson);
    return checked([&] { return zelkrin::grow(s, g, traits); });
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

zelkrin::MeshOptions meshOptionsOf(const val& options) {
    zelkrin::MeshOptions o;
    if (options.isUndefined()) return o;
    if (!options["scale"].isUndefined()) {
        o.scale = number(options["scale"], "scale", "a number from " + scaleRangeText());
        if (!zelkrin::internal::isUsableScale(o.scale)) {
            fail("RangeError", "scale must be a number from " + scaleRangeText() + ", not " +
                                   options["scale"].call<std::string>("toString"));
        }
    }
    if (!options["detail"].isUndefined()) {
        o.detail = int(wholeNumber(options["detail"], "detail", zelkrin::smallestDetail,
                                   zelkrin::largestDetail));
    }
    const val origin = options["origin"];
    if (!origin.isUndefined()) {
        const std::string name = origin.isString() ? origin.as<std::string>() : "";
        if (name != "foot" && name != "centre") {
            fail("TypeError", "origin must be \"foot\" or \"centre\"");
        }
        o.origin = name == "foot" ? zelkrin::Origin::foot : zelkrin::Origin::centre;
    }
    return o;
}

template <typename T>
val typedArray(const std::vector<T>& values) {
    // A view of the module's memory, copied out: the vector goes when the call ends.
    return val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice");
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

val buildMesh(const zelkrin::Toadstool& t, const val& options) {
    const zelkrin::MeshOptions o = meshOptionsOf(options);
    return meshValue(checked([&] { return zelkrin::buildMesh(t, o); }));
}

template <typename T>
std::vector<T> numbers(const val& array) {
    if (array.isUndefined() || array.isNull()) return {};
    return emscripten::convertJSArrayToNumberVector<T>(array);
}

zelkrin::Mesh meshOf(const val& m) {
    if (m.typeOf().as<std::string>() != "object" || m.isNull() ||
        !val::global("Array").call<bool>("isArray", m["parts"])) {
        fail("TypeError", "the mesh must be what buildMesh returns, with its parts");
    }
    zelkrin::Mesh mesh{std::uint32_t(wholeNumber(m["seed"], "seed", 0, 4294967295.0)),
                       int(wholeNumber(m["generation"], "generation", 0, 2147483647.0)),
                       {}};
    const val parts = m["parts"];
    for (unsigned i = 0; i < parts["length"].as<unsigned>(); ++i) {
        const val p = parts[i];
        zelkrin::Part part;
        part.name = p["name"].isString() ? p["name"].as<std::string>() : "";
        const std::vector<float> color = numbers<float>(p["color"]);
        if (color.size() != 3) fail("TypeError", "a part's color must be three numbers");
        part.color = {color[0], color[1], color[2]};
        part.positions = numbers<float>(p["positions"]);
        part.normals = numbers<float>(p["normals"]);
        part.uvs = numbers<float>(p["uvs"]);
        part.indices = numbers<std::uint32_t>(p["indices"]);
        mesh.parts.push_back(std::move(part));
    }
    return mesh;
}

val gltfBytes(const val& mesh, bool binary) {
    const zelkrin::Mesh m = meshOf(mesh);
    const std::string bytes = checked([&] { return zelkrin::gltfBytes(m, binary); });
    return val(emscripten::typed_memory_view(bytes.size(),
                                             reinterpret_cast<const unsigned char*>(bytes.data())))
        .call<val>("slice");
}

// Levels of detail, finest first, as the library writes them; options.scale as buildMesh's,
// options.binary true unless false.
val gltfLodBytes(const zelkrin::Toadstool& t, const val& details, const val& options) {
    if (!val::global("Array").call<bool>("isArray", details)) {
        fail("TypeError", "the details must be an array of details, finest first");
    }
    std::vector<int> levels;
    for (unsigned i = 0; i < details["length"].as<unsigned>(); ++i) {
        levels.push_back(int(
            wholeNumber(details[i], "a detail", zelkrin::smallestDetail, zelkrin::largestDetail)));
    }
    const zelkrin::MeshOptions mesh = meshOptionsOf(options);
    const bool binary =
        options.isUndefined() || options["binary"].isUndefined() || options["binary"].as<bool>();
    const std::string bytes = checked([&] {
        return zelkrin::gltfLodBytes(t, levels, mesh.scale, zelkrin::GltfOptions{binary, false},
                                     mesh.origin);
    });
    return val(emscripten::typed_memory_view(bytes.size(),
                                             reinterpret_cast<const unsigned char*>(bytes.data())))
        .call<val>("slice");
}

std::string version() {
    return zelkrin::version();
}

}  // namespace

EMSCRIPTEN_BINDINGS(zelkrin) {
    // A grown toadstool, held by the value that index.js's grow gives and freed with it.
    emscripten::class_<zelkrin::Toadstool>("GrownToadstool");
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
