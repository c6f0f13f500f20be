#include "mesh/gltf.h"

#include <zelkrin/limits.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "mesh/little_endian.h"
#include "mesh/meshopt_encoding.h"

namespace zelkrin::internal {

namespace {

using Json = nlohmann::json;

constexpr int arrayBuffer = 34962;
constexpr int elementArrayBuffer = 34963;
constexpr int byteComponent = 5120;
constexpr int shortComponent = 5122;
constexpr int unsignedShortComponent = 5123;
constexpr int floatComponent = 5126;
constexpr int unsignedIntComponent = 5125;
constexpr int trianglesMode = 4;
constexpr int linearFilter = 9729;
constexpr int linearMipmapLinearFilter = 9987;
constexpr int clampToEdge = 33071;

// Positions of a compressed file as whole numbers: position = q * step + offset, the node
// of each part holding the step as its scale and the offset as its translation.
struct Quantization {
    std::array<double, 3> offset;
    double step;
};

// The JSON and the one buffer that its views point into, as they grow together. A
// compressed file's views are encoded into that buffer, and name a fallback buffer,
// which holds no data, for their decoded size.
struct GltfModel {
    Json json = Json::object();
    std::string buffer;
    std::optional<Quantization> quantization;  // set when compressing
    size_t fallbackSize = 0;
    std::map<std::pair<std::string, std::array<float, 3>>, int> materials;  // by name and colour
    bool capTextured = false;  // the cap's material takes texture 0

    int append(const char* array, Json value) {
        Json& list = json[array];
        list.push_back(std::move(value));
        return int(list.size() - 1);
    }
};

// Appends the values as one buffer view and returns the view's index. An offset of 0 is
// glTF's default and left out.
template <typename T>
int addView(GltfModel& model, const std::vector<T>& values, int target) {
    Json view = {{"buffer", 0}, {"byteLength", values.size() * sizeof(T)}, {"target", target}};
    if (!model.buffer.empty()) view["byteOffset"] = model.buffer.size();
    appendLittleEndian(model.buffer, values);
    return model.append("bufferViews", std::move(view));
}

int addAccessor(GltfModel& model, int view, int componentType, const char* type, size_t count) {
    return model.append(
        "accessors",
        {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
}

// The bytes encoded with meshoptimizer as one view (EXT_meshopt_compression): `count`
// elements of `stride` bytes, vertex attributes or a triangle list's indices.
int addCompressedView(GltfModel& model, const std::string& bytes, size_t count, size_t stride,
                      int target) {
    const std::vector<unsigned char> encoded = target == arrayBuffer
                                                   ? encodedVertices(bytes, count, stride)
                                                   : encodedTriangles(bytes, count);
    Json compressed = {{"buffer", 0},
                       {"byteLength", encoded.size()},
                       {"byteStride", stride},
                       {"count", count},
                       {"mode", target == arrayBuffer ? "ATTRIBUTES" : "TRIANGLES"}};
    if (!model.buffer.empty()) compressed["byteOffset"] = model.buffer.size();
    model.buffer.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    model.buffer.resize((model.buffer.size() + 3) / 4 * 4, '\0');
    Json view = {{"buffer", 1},
                 {"byteLength", bytes.size()},
                 {"target", target},
                 {"extensions", {{"EXT_meshopt_compression", compressed}}}};
    if (target == arrayBuffer) view["byteStride"] = stride;
    if (model.fallbackSize > 0) view["byteOffset"] = model.fallbackSize;
    model.fallbackSize += bytes.size();
    return model.append("bufferViews", std::move(view));
}

// Whole numbers of `Component` for each vertex's `components` values, each mapped by
// `quantize`, padded to a stride of four bytes as vertex attributes must be.
template <typename Component, typename Quantize>
std::string quantizedBytes(const std::vector<float>& values, size_t components, Quantize quantize,
                           size_t& stride) {
    stride = (components * sizeof(Component) + 3) / 4 * 4;
    const size_t count = values.size() / components;
    std::string bytes;
    bytes.reserve(count * stride);
    for (size_t v = 0; v < count; ++v) {
        for (size_t k = 0; k < components; ++k) {
            appendLittleEndian(bytes, quantize(values[v * components + k], k));
        }
        bytes.resize((v + 1) * stride, '\0');
    }
    return bytes;
}

int addQuantizedAttribute(GltfModel& model, const std::string& bytes, size_t count, size_t stride,
                          int componentType, const char* type, bool normalized) {
    const int index =
        addAccessor(model, addCompressedView(model, bytes, count, stride, arrayBuffer),
                    componentType, type, count);
    if (normalized) model.json["accessors"][index]["normalized"] = true;
    return index;
}

std::int16_t quantizedPosition(const Quantization& q, float value, size_t k) {
    return std::int16_t(std::lround((double(value) - q.offset[k]) / q.step));
}

int addQuantizedPositions(GltfModel& model, const Part& part) {
    const Quantization& q = *model.quantization;
    size_t stride;
    const std::string bytes = quantizedBytes<std::int16_t>(
        part.positions, 3, [&](float v, size_t k) { return quantizedPosition(q, v, k); }, stride);
    const int index = addQuantizedAttribute(model, bytes, vertexCount(part), stride, shortComponent,
                                            "VEC3", false);
    // Quantizing never reorders two positions, so the bounds quantize to the bounds.
    const Bounds bounds = boundsOf(part);
    std::vector<int> min(3), max(3);
    for (size_t k = 0; k < 3; ++k) {
        min[k] = quantizedPosition(q, float(bounds.low[k]), k);
        max[k] = quantizedPosition(q, float(bounds.high[k]), k);
    }
    model.json["accessors"][index]["min"] = min;
    model.json["accessors"][index]["max"] = max;
    return index;
}

int addNormals(GltfModel& model, const Part& part) {
    if (!model.quantization) {
        return addAccessor(model, addView(model, part.normals, arrayBuffer), floatComponent, "VEC3",
                           vertexCount(part));
    }
    size_t stride;
    const std::string bytes = quantizedBytes<std::int8_t>(
        part.normals, 3, [](float v, size_t) { return std::int8_t(std::lround(v * 127.0)); },
        stride);
    return addQuantizedAttribute(model, bytes, vertexCount(part), stride, byteComponent, "VEC3",
                                 true);
}

int addUvs(GltfModel& model, const Part& part) {
    if (!model.quantization) {
        return addAccessor(model, addView(model, part.uvs, arrayBuffer), floatComponent, "VEC2",
                           vertexCount(part));
    }
    size_t stride;
    const std::string bytes = quantizedBytes<std::uint16_t>(
        part.uvs, 2, [](float v, size_t) { return std::uint16_t(std::lround(v * 65535.0)); },
        stride);
    return addQuantizedAttribute(model, bytes, vertexCount(part), stride, unsignedShortComponent,
                                 "VEC2", true);
}

// The step that keeps the toadstool's largest distance from its centre within 16 bits.
Quantization quantizationOf(const std::vector<const Mesh*>& levels) {
    const Bounds bounds = boundsOf(levels);
    Quantization q{{}, 0.0};
    double half = 0;
    for (int k = 0; k < 3; ++k) {
        q.offset[k] = (bounds.low[k] + bounds.high[k]) / 2;
        half = std::max(half, (bounds.high[k] - bounds.low[k]) / 2);
    }
    // Positions that all coincide quantize to 0 with any step; 1 keeps the node's scale
    // invertible.
    q.step = half > 0 ? half / 32767 : 1.0;
    return q;
}

// A triangle list, compressed as one where the file is.
int addIndices(GltfModel& model, const Part& part) {
    const size_t count = part.indices.size();
    if (!model.quantization) {
        return addAccessor(model, addView(model, part.indices, elementArrayBuffer),
                           unsignedIntComponent, "SCALAR", count);
    }
    const std::string bytes(reinterpret_cast<const char*>(part.indices.data()),
                            count * sizeof(std::uint32_t));
    return addAccessor(model, addCompressedView(model, bytes, count, 4, elementArrayBuffer),
                       unsignedIntComponent, "SCALAR", count);
}

// Positions need their bounds in glTF.
int addPositions(GltfModel& model, const Part& part) {
    if (model.quantization) return addQuantizedPositions(model, part);
    const int index = addAccessor(model, addView(model, part.positions, arrayBuffer),
                                  floatComponent, "VEC3", vertexCount(part));
    const Bounds bounds = boundsOf(part);
    Json& accessor = model.json["accessors"][index];
    accessor["min"] = bounds.low;
    accessor["max"] = bounds.high;
    return index;
}

// Matte: no metal, full roughness (glTF's default, so left out), and the base colour in
// linear light, left out where it is glTF's default of white.
// Each part's material once, whatever the number of levels that use it.
int addMaterial(GltfModel& model, const Part& part) {
    const auto found = model.materials.find({part.name, part.color});
    if (found != model.materials.end()) return found->second;
    Json pbr = {{"metallicFactor", 0.0}};
    if (model.capTextured && part.name == "cap") pbr["baseColorTexture"] = {{"index", 0}};
    if (part.color != std::array<float, 3>{1, 1, 1}) {
        pbr["baseColorFactor"] = {linearFromSrgb(part.color[0]), linearFromSrgb(part.color[1]),
                                  linearFromSrgb(part.color[2]), 1.0};
    }
    const int material =
        model.append("materials", {{"name", part.name}, {"pbrMetallicRoughness", pbr}});
    model.materials[{part.name, part.color}] = material;
    return material;
}

// A mesh with one triangle primitive, and the node that holds it.
int addPart(GltfModel& model, const Part& part, const std::string& suffix) {
    Json primitive;
    primitive["attributes"]["POSITION"] = addPositions(model, part);
    primitive["attributes"]["NORMAL"] = addNormals(model, part);
    primitive["indices"] = addIndices(model, part);
    primitive["material"] = addMaterial(model, part);
    primitive["mode"] = trianglesMode;
    const int mesh = model.append(
        "meshes", {{"name", part.name + suffix}, {"primitives", Json::array({primitive})}});
    Json node = {{"mesh", mesh}, {"name", part.name + suffix}};
    if (model.quantization) {
        const Quantization& q = *model.quantization;
        node["scale"] = {q.step, q.step, q.step};
        node["translation"] = q.offset;
    }
    return model.append("nodes", std::move(node));
}

// One node for a level of detail with a child node for each part that has triangles (an
// empty accessor is not allowed), and the glTF meshes that hold those parts, in order.
struct LevelNode {
    int node;
    std::vector<std::pair<int, const Part*>> meshes;
};

LevelNode addLevel(GltfModel& model, const Mesh& mesh, Json node, const std::string& suffix) {
    LevelNode level{model.append("nodes", std::move(node)), {}};
    for (const Part& part : mesh.parts) {
        if (triangleCount(part) == 0) continue;
        const int child = addPart(model, part, suffix);
        model.json["nodes"][level.node]["children"].push_back(child);
        level.meshes.emplace_back(model.json["nodes"][child]["mesh"].get<int>(), &part);
    }
    return level;
}

// The texture coordinates come after everything else, in the JSON and in the buffer: a
// reader that drops them finds the file that a mesh without them makes.
void addLevelUvs(GltfModel& model, const std::vector<LevelNode>& levels) {
    for (const LevelNode& level : levels) {
        for (const auto& [mesh, part] : level.meshes) {
            if (part->uvs.empty()) continue;
            model.json["meshes"][mesh]["primitives"][0]["attributes"]["TEXCOORD_0"] =
                addUvs(model, *part);
        }
    }
}

// The PNG as the file's one image, sampled smoothly and clamped at the edges, since the
// cap's disc touches them.
void addCapTexture(GltfModel& model, const std::string& png) {
    Json view = {{"buffer", 0}, {"byteLength", png.size()}};
    if (!model.buffer.empty()) view["byteOffset"] = model.buffer.size();
    model.buffer += png;
    const int image =
        model.append("images", {{"bufferView", model.append("bufferViews", std::move(view))},
                                {"mimeType", "image/png"},
                                {"name", "cap"}});
    const int sampler = model.append("samplers", {{"magFilter", linearFilter},
                                                  {"minFilter", linearMipmapLinearFilter},
                                                  {"wrapS", clampToEdge},
                                                  {"wrapT", clampToEdge}});
    model.append("textures", {{"sampler", sampler}, {"source", image}});
}

// A level of detail serves while its facets lie within a pixel of the toadstool's surface.
// Their greatest distance from it falls as the square of the detail, and at detail 64 it is
// 1/800 of the toadstool's height (bench/lod_quality: a Hausdorff distance of 0.0125 from
// detail 512's surface on a toadstool 10 units tall), so detail d serves a toadstool up to
// 800 (d / 64)^2 pixels tall. Its screen coverage is that height's share of a screen 1080
// pixels high, on which the level then shows no edge more than a pixel from where the
// finest level shows it.
constexpr double pixelsTallServedByDetail64 = 800;
constexpr double referenceScreenPixels = 1080;

double coverageServedBy(int detail) {
    const double ratio = detail / double(defaultDetail);
    return pixelsTallServedByDetail64 * ratio * ratio / referenceScreenPixels;
}

// Each level serves from the coverage at which the next, coarser one no longer does; the
// last down to nothing.
double screenCoverage(const std::vector<int>& details, size_t level) {
    if (level + 1 == details.size()) return 0.0;
    return coverageServedBy(details[level + 1]);
}

std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) {
            group = group << 8 | (k < n ? std::uint8_t(bytes[i + k]) : 0u);
        }
        for (size_t k = 0; k < 4; ++k) {
            text += k <= n ? digits[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return text;
}

// A .glb is a 12-byte header, then chunks of (length, type, data padded to 4 bytes).
constexpr std::uint32_t glbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t jsonChunk = 0x4E4F534A;
constexpr std::uint32_t binChunk = 0x004E4942;

void appendChunk(std::string& out, std::string data, std::uint32_t type, char padding) {
    data.resize((data.size() + 3) / 4 * 4, padding);
    appendLittleEndian(out, std::uint32_t(data.size()));
    appendLittleEndian(out, type);
    out += data;
}

constexpr std::uint64_t glbHeaderBytes = 12;
constexpr std::uint64_t chunkHeaderBytes = 8;
constexpr char base64Prefix[] = "data:application/octet-stream;base64,";

std::uint64_t padded(std::uint64_t bytes) {
    return (bytes + 3) / 4 * 4;
}

// The bytes a part's views take in the buffer, plain or compressed.
std::uint64_t partBytes(const Part& part, bool compress) {
    const size_t vertices = vertexCount(part);
    const bool uvs = !part.uvs.empty();
    if (!compress) {
        return sizeof(float) * (part.positions.size() + part.normals.size() + part.uvs.size()) +
               sizeof(std::uint32_t) * part.indices.size();
    }
    // Positions in three 16-bit numbers padded to 8 bytes, normals in three 8-bit ones
    // padded to 4, texture coordinates in two 16-bit ones, as the compressed views hold them.
    return padded(encodedVerticesBound(vertices, 8)) + padded(encodedVerticesBound(vertices, 4)) +
           (uvs ? padded(encodedVerticesBound(vertices, 4)) : 0) +
           padded(encodedTrianglesBound(part.indices.size(), vertices));
}

void checkSize(std::uint64_t bytes, bool binary) {
    const std::string fault = gltfSizeFault(bytes, binary);
    if (!fault.empty()) throw std::invalid_argument(fault);
}

std::string glbFile(const std::string& json, const std::string& bin) {
    checkSize(glbHeaderBytes + chunkHeaderBytes + padded(json.size()) +
                  (bin.empty() ? 0 : chunkHeaderBytes + padded(bin.size())),
              true);
    std::string body;
    appendChunk(body, json, jsonChunk, ' ');
    if (!bin.empty()) appendChunk(body, bin, binChunk, '\0');
    std::string out;
    appendLittleEndian(out, glbMagic);
    appendLittleEndian(out, std::uint32_t(2));
    appendLittleEndian(out, std::uint32_t(12 + body.size()));
    return out + body;
}

}  // namespace

std::uint64_t gltfSizeBound(const std::vector<const Mesh*>& levels, size_t textureBytes,
                            bool binary, bool compress) {
    std::uint64_t buffer = textureBytes;
    for (const Mesh* level : levels) {
        for (const Part& part : level->parts) {
            if (triangleCount(part) > 0) buffer += partBytes(part, compress);
        }
    }
    if (binary) return glbHeaderBytes + 2 * chunkHeaderBytes + padded(buffer);
    return std::strlen(base64Prefix) + (buffer + 2) / 3 * 4;
}

std::string gltfSizeFault(std::uint64_t bytes, bool binary) {
    if (bytes <= largestGltfBytes) return "";
    const auto gib = [](std::uint64_t n) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f GiB", double(n) / (1u << 30));
        return std::string(text);
    };
    const std::string most =
        gib(largestGltfBytes + 1) + " (" + std::to_string(largestGltfBytes) + " bytes)";
    return binary
               ? "the .glb would take about " + gib(bytes) + ", past the " + most +
                     " that a .glb's 32-bit lengths can give"
               : "the .gltf would take about " + gib(bytes) +
                     " with its buffer as base64, past the " + most + " that a glTF file may take";
}

std::string gltfFile(const Mesh& mesh, bool binary, const std::string& software, bool compress,
                     const std::string& capTexture) {
    return gltfLodFile({&mesh}, {}, binary, software, compress, capTexture);
}

std::string gltfLodFile(const std::vector<const Mesh*>& levels, const std::vector<int>& details,
                        bool binary, const std::string& software, bool compress,
                        const std::string& capTexture) {
    checkSize(gltfSizeBound(levels, capTexture.size(), binary, compress), binary);
    GltfModel model;
    if (compress) model.quantization = quantizationOf(levels);
    model.capTextured = !capTexture.empty();
    const Mesh& mesh = *levels.front();
    // Seed and generation where readers look: the asset's extras, and the root node's,
    // which Blender shows as custom properties; whole JSON numbers up to 4294967295.
    Json extras = {{"seed", mesh.seed}, {"generation", mesh.generation}};
    if (const std::string traits = traitsRecord(mesh); !traits.empty()) {
        extras["traits"] = Json::parse(traits);
    }
    model.json["asset"] = {{"extras", extras}, {"generator", software}, {"version", "2.0"}};
    std::vector<LevelNode> nodes;
    for (size_t k = 0; k < levels.size(); ++k) {
        // Levels are named as engines' importers group them, finest first: toadstool_LOD0,
        // its parts cap_LOD0 and so on; the root's name is then not the scene's either.
        const std::string suffix = details.empty() ? "" : "_LOD" + std::to_string(k);
        Json node = {{"extras", extras}, {"name", "toadstool" + suffix}};
        if (!details.empty()) node["extras"]["detail"] = details[k];
        nodes.push_back(addLevel(model, *levels[k], std::move(node), suffix));
    }
    if (levels.size() > 1) {
        Json ids = Json::array(), coverage = Json::array();
        for (size_t k = 0; k < levels.size(); ++k) {
            if (k > 0) ids.push_back(nodes[k].node);
            coverage.push_back(screenCoverage(details, k));
        }
        Json& root = model.json["nodes"][0];
        root["extensions"]["MSFT_lod"] = {{"ids", ids}};
        root["extras"]["MSFT_screencoverage"] = coverage;
        model.json["extensionsUsed"] = Json::array({"MSFT_lod"});
    }
    addLevelUvs(model, nodes);
    if (model.capTextured) addCapTexture(model, capTexture);
    model.json["scene"] = 0;
    model.json["scenes"] = Json::array({{{"name", "toadstool"}, {"nodes", Json::array({0})}}});

    Json buffer = {{"byteLength", model.buffer.size()}};
    if (!binary) buffer["uri"] = std::string(base64Prefix) + base64(model.buffer);
    model.json["buffers"] = Json::array({buffer});
    if (compress) {
        // The fallback holds no data: a reader must decode, so both extensions are required.
        model.json["buffers"].push_back(
            {{"byteLength", model.fallbackSize},
             {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}});
        const Json extensions = {"EXT_meshopt_compression", "KHR_mesh_quantization"};
        for (const auto& name : extensions) model.json["extensionsUsed"].push_back(name);
        model.json["extensionsRequired"] = extensions;
        // How far a position may lie from its exact value: half a step on each axis, so
        // half a step times the square root of 3 in all.
        model.json["asset"]["extras"]["positionTolerance"] =
            model.quantization->step / 2 * std::sqrt(3.0);
    }
    if (binary) return glbFile(model.json.dump(), model.buffer);
    std::string text = model.json.dump(2);
    checkSize(text.size(), false);
    return text;
}

}  // namespace zelkrin::internal
