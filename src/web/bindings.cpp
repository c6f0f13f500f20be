// The library for JavaScript: grow, buildMesh and gltfBytes as the package's module gives
// them. Every value crosses as a plain JavaScript value or a typed array copied out of the
// module's memory, so the caller has nothing to free; a bad argument throws a RangeError
// or TypeError with the library's message.
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <zelkrin/zelkrin.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using emscripten::val;

[[noreturn]] void fail(const char* kind, const std::string& message) {
    val::global(kind).new_(message).throw_();
}

// A whole number in [low, high], or a TypeError or RangeError naming the argument.
double wholeNumber(const val& value, const char* name, double low, double high) {
    if (value.typeOf().as<std::string>() != "number") {
        fail("TypeError", std::string(name) + " must be a number");
    }
    const double number = value.as<double>();
    if (!(number >= low && number <= high) || std::floor(number) != number) {
        fail("RangeError", std::string(name) + " must be a whole number from " +
                               std::to_string((long long)low) + " to " +
                               std::to_string((long long)high) + ", not " +
                               value.call<std::string>("toString"));
    }
    return number;
}

// A whole number that C++ takes as an int and checks against its own limits, so that a
// number out of range gets the library's message.
int integer(const val& value, const char* name) {
    return int(wholeNumber(value, name, -2147483648.0, 2147483647.0));
}

// The library's call, its std::invalid_argument thrown on as a RangeError.
template <typename Call>
auto checked(Call call) {
    try {
        return call();
    } catch (const std::invalid_argument& e) {
        fail("RangeError", e.what());
    }
}

zelkrin::Toadstool grown(const val& seed, const val& generation) {
    const auto s = std::uint32_t(wholeNumber(seed, "seed", 0, 4294967295.0));
    const int g = integer(generation, "generation");
    return checked([&] { return zelkrin::grow(s, g); });
}

zelkrin::Toadstool toadstoolOf(const val& t) {
    if (t.typeOf().as<std::string>() != "object" || t.isNull()) {
        fail("TypeError", "the toadstool must be what grow returns");
    }
    return grown(t["seed"], t["generation"]);
}

template <typename T>
val typedArray(const std::vector<T>& values) {
    // A view of the module's memory, copied out: the vector goes when the call ends.
    return val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice");
}

val colour(const std::array<float, 3>& c) {
    val array = val::array();
    for (float v : c) array.call<void>("push", v);
    return array;
}

val grow(const val& seed, const val& generation) {
    const zelkrin::Toadstool t = grown(seed, generation);
    val out = val::object();
    out.set("seed", t.seed());
    out.set("generation", t.generation());
    out.set("capColor", colour(t.capColor()));
    out.set("linearCapColor", colour(t.linearCapColor()));
    return out;
}

val buildMesh(const val& toadstool, const val& options) {
    zelkrin::MeshOptions o;
    if (!options.isUndefined()) {
        if (!options["scale"].isUndefined()) {
            if (options["scale"].typeOf().as<std::string>() != "number") {
                fail("TypeError", "scale must be a number");
            }
            o.scale = options["scale"].as<double>();
        }
        if (!options["detail"].isUndefined()) o.detail = integer(options["detail"], "detail");
    }
    const zelkrin::Toadstool t = toadstoolOf(toadstool);
    const zelkrin::Mesh mesh = checked([&] { return zelkrin::buildMesh(t, o); });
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

std::string version() {
    return zelkrin::version();
}

}  // namespace

EMSCRIPTEN_BINDINGS(zelkrin) {
    emscripten::function("grow", &grow);
    emscripten::function("buildMesh", &buildMesh);
    emscripten::function("gltfBytes", &gltfBytes);
    emscripten::function("version", &version);
}
