/*
 * Turns a toadstool mesh into the bytes of a glTF file. Each part that has triangles is appended
 * to one shared buffer, and views, accessors, materials, meshes and nodes then refer to each other
 * by their index in the model's vectors. tinygltf serialises the model to a string, which is
 * parsed again so that the seed and generation can be put into the JSON. For a .glb this means
 * taking the container apart into its chunks and building it anew.
 */
#include "export/gltf_export.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace zelkrin {

namespace {

constexpr int arrayBuffer = 34962;
constexpr int elementArrayBuffer = 34963;

// Appends the values as one buffer view and returns the view's index.
template <typename T>
int addView(tinygltf::Model& model, const std::vector<T>& values, int target) {
    std::vector<unsigned char>& data = model.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    // The offset is the buffer's size before the append, so views lie end to end without padding.
    // The accessors declare 4-byte floats and 4-byte indices, which keeps each offset a multiple
    // of 4, as glTF's alignment rule demands.
    view.byteOffset = data.size();
    view.byteLength = values.size() * sizeof(T);
    view.target = target;
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    data.insert(data.end(), bytes, bytes + view.byteLength);
    model.bufferViews.push_back(view);
    return int(model.bufferViews.size() - 1);
}

int addAccessor(tinygltf::Model& model, int view, int componentType, int type, size_t count) {
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

int addPositions(tinygltf::Model& model, const MeshPart& part) {
    const int view = addView(model, part.positions, arrayBuffer);
    const int index = addAccessor(model, view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                  part.vertexCount());
    tinygltf::Accessor& accessor = model.accessors[index];
    // glTF requires bounds on a POSITION accessor. They start inverted, so the first vertex
    // replaces both; i % 3 selects x, y or z from the flat array, so value 7 counts towards y.
    accessor.minValues.assign(3, HUGE_VAL);
    accessor.maxValues.assign(3, -HUGE_VAL);
    for (size_t i = 0; i < part.positions.size(); ++i) {
        accessor.minValues[i % 3] = std::min(accessor.minValues[i % 3], double(part.positions[i]));
        accessor.maxValues[i % 3] = std::max(accessor.maxValues[i % 3], double(part.positions[i]));
    }
    return index;
}

int addMaterial(tinygltf::Model& model, const MeshPart& part) {
    tinygltf::Material material;
    material.name = part.name;
    // glTF takes the base colour factor as linear values, so the part's sRGB colour is converted;
    // the fourth component is full opacity.
    material.pbrMetallicRoughness.baseColorFactor = {linearFromSrgb(part.color[0]),
                                                     linearFromSrgb(part.color[1]),
                                                     linearFromSrgb(part.color[2]), 1.0};
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    model.materials.push_back(material);
    return int(model.materials.size() - 1);
}

// A mesh with one triangle primitive, and the node that holds it.
int addPart(tinygltf::Model& model, const MeshPart& part) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = addPositions(model, part);
    primitive.attributes["NORMAL"] =
        addAccessor(model, addView(model, part.normals, arrayBuffer), TINYGLTF_COMPONENT_TYPE_FLOAT,
                    TINYGLTF_TYPE_VEC3, part.vertexCount());
    primitive.indices = addAccessor(model, addView(model, part.indices, elementArrayBuffer),
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                    part.indices.size());
    primitive.material = addMaterial(model, part);

    tinygltf::Mesh mesh;
    mesh.name = part.name;
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);

    tinygltf::Node node;
    node.name = part.name;
    node.mesh = int(model.meshes.size() - 1);
    model.nodes.push_back(node);
    return int(model.nodes.size() - 1);
}

// Seed and generation where readers look: the asset's extras, and the root node's, which
// Blender shows as custom properties. tinygltf keeps integers in 32 signed bits, so the
// seed is set in the JSON, where it stays a whole number up to 4294967295.
nlohmann::json withSeed(nlohmann::json gltf, const ToadstoolMesh& mesh) {
    // Nodes[0] has to be the root here, which holds because gltfFile pushes the root before it
    // adds a part.
    const nlohmann::json extras = {{"seed", mesh.seed}, {"generation", mesh.generation}};
    gltf["asset"]["extras"] = extras;
    gltf["nodes"][0]["extras"] = extras;
    return gltf;
}

// A .glb is a 12-byte header, then chunks of (length, type, data padded to 4 bytes).
constexpr std::uint32_t glbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t jsonChunk = 0x4E4F534A;
constexpr std::uint32_t binChunk = 0x004E4942;

struct GlbChunks {
    std::string json;
    std::string bin;
};

std::uint32_t word(const std::string& bytes, size_t at) {
    std::uint32_t value;
    // Copying the bytes avoids a misaligned read, since the offset can fall anywhere in the
    // string.
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

GlbChunks glbChunks(const std::string& glb) {
    GlbChunks chunks;
    // Starts behind the 12-byte header and steps over 8 bytes of chunk header plus the data: a
    // JSON chunk of 20 bytes at 12 puts the next chunk at 40. The loop ends when fewer than 8
    // bytes remain.
    for (size_t at = 12; at + 8 <= glb.size();) {
        const std::uint32_t length = word(glb, at);
        (word(glb, at + 4) == jsonChunk ? chunks.json : chunks.bin) = glb.substr(at + 8, length);
        at += 8 + length;
    }
    return chunks;
}

void appendWord(std::string& out, std::uint32_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendChunk(std::string& out, std::string data, std::uint32_t type, char padding) {
    // Rounds the size up to a multiple of 4, so 13 bytes become 16, and the length written next
    // includes the padding. JSON is padded with spaces, which parsers ignore, and binary data with
    // zeros.
    data.resize((data.size() + 3) / 4 * 4, padding);
    appendWord(out, std::uint32_t(data.size()));
    appendWord(out, type);
    out += data;
}

std::string glbFile(const GlbChunks& chunks) {
    std::string body;
    appendChunk(body, chunks.json, jsonChunk, ' ');
    if (!chunks.bin.empty()) appendChunk(body, chunks.bin, binChunk, '\0');
    std::string out;
    appendWord(out, glbMagic);
    appendWord(out, 2);
    // The total length counts the header's own 12 bytes, so the body has to be complete before the
    // header is written.
    appendWord(out, std::uint32_t(12 + body.size()));
    return out + body;
}

}  // namespace

std::string gltfFile(const ToadstoolMesh& mesh, bool binary, const std::string& generator) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = generator;
    model.buffers.resize(1);

    // The root takes index 0, on which the children, the scene and withSeed rely.
    tinygltf::Node root;
    root.name = "toadstool";
    model.nodes.push_back(root);
    for (const MeshPart* part : {&mesh.cap, &mesh.spots, &mesh.stem}) {
        // A part without triangles would be an empty accessor, which glTF does not allow.
        if (part->triangleCount() == 0) continue;
        const int node = addPart(model, *part);  // before taking the root: nodes grow
        model.nodes[0].children.push_back(node);
    }
    tinygltf::Scene scene;
    scene.name = "toadstool";
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, out, !binary, binary)) {
        throw std::runtime_error("tinygltf could not write the model");
    }
    if (!binary) return withSeed(nlohmann::json::parse(out.str()), mesh).dump(2);
    GlbChunks glb = glbChunks(out.str());
    // Adding the extras changes the JSON's length, so the chunk and file lengths are computed
    // afresh by glbFile instead of being patched in place.
    glb.json = withSeed(nlohmann::json::parse(glb.json), mesh).dump();
    return glbFile(glb);
}
}  // namespace zelkrin
