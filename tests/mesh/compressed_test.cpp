// A compressed glTF decoded with meshoptimizer's own decoders: the mesh it was written from,
// within the steps of its quantization.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mesh/gltf.h"
#include "meshes.h"

namespace {

using namespace zelkrin::internal;
using Json = nlohmann::json;

// A binary glTF taken apart: the parsed JSON and the bytes of the binary chunk, so that offsets in
// the JSON's buffer views index bin directly.
struct Glb {
    Json json;
    std::string bin;
};

// Copied with memcpy because the offset need not be aligned for a 32-bit read; the caller keeps at
// + 4 within the string.
std::uint32_t word(const std::string& bytes, size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A GLB opens with a 12-byte header, then each chunk has a 4-byte length and a 4-byte type. The
// JSON's length is therefore at 12 and its text at 20; with 100 bytes of JSON the binary data
// starts at 20 + 100 + 8 = 128.
Glb chunks(const std::string& glb) {
    const std::uint32_t jsonLength = word(glb, 12);
    return {Json::parse(glb.substr(20, jsonLength)), glb.substr(20 + jsonLength + 8)};
}

// The bytes of a compressed view, decoded as its extension says.
std::vector<unsigned char> decoded(const Glb& file, int view) {
    const Json& c = file.json["bufferViews"][view]["extensions"]["EXT_meshopt_compression"];
    const size_t count = c["count"], stride = c["byteStride"];
    // glTF lets a zero byteOffset be left out, so its absence reads as 0.
    const size_t offset = c.value("byteOffset", size_t(0)), length = c["byteLength"];
    // The decoders fill a buffer of the caller's, which must hold count * stride bytes beforehand.
    std::vector<unsigned char> out(count * stride);
    const auto* in = reinterpret_cast<const unsigned char*>(file.bin.data() + offset);
    const int status = c["mode"] == "ATTRIBUTES"
                           ? meshopt_decodeVertexBuffer(out.data(), count, stride, in, length)
                           : meshopt_decodeIndexBuffer(out.data(), count, stride, in, length);
    // Zero is the decoders' success. EXPECT rather than ASSERT, since ASSERT returns without a
    // value and this function has one to return.
    EXPECT_EQ(status, 0);
    return out;
}

// Component k of vertex v, where the stride may exceed the components' size: three 16-bit position
// components take 6 bytes of a stride of 8, so vertex 2's y is at 2 * 8 + 1 * 2 = 18.
template <typename T>
T component(const std::vector<unsigned char>& bytes, size_t stride, size_t v, size_t k) {
    T value;
    std::memcpy(&value, bytes.data() + v * stride + k * sizeof(T), sizeof(T));
    return value;
}

// Each part's positions come back within the tolerance that the file states, its normals
// and texture coordinates within half a step of 8 and 16 bits, and its triangles as they are.
TEST(CompressedGltf, DecodesToItsMeshWithinItsQuantization) {
    for (const int detail : {8, 64, 128}) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const Mesh mesh = fileMeshOf(1797933600u, 3, 1.0, detail, Origin::foot);
        const Glb file = chunks(gltfFile(mesh, true, "test", true));
        const double tolerance = file.json["asset"]["extras"]["positionTolerance"];
        size_t node = 1;  // the parts' nodes follow the root
        for (const Part& part : mesh.parts) {
            // An empty part has no node, so it must be skipped before node advances, or later
            // parts would be compared with the wrong nodes.
            if (triangleCount(part) == 0) continue;
            SCOPED_TRACE(part.name);
            const Json& n = file.json["nodes"][node++];
            const Json& primitive = file.json["meshes"][int(n["mesh"])]["primitives"][0];
            const auto view = [&](const char* attribute) {
                const Json& accessor =
                    file.json["accessors"][int(primitive["attributes"][attribute])];
                return int(accessor["bufferView"]);
            };
            const auto positions = decoded(file, view("POSITION"));
            const auto normals = decoded(file, view("NORMAL"));
            const auto uvs = decoded(file, view("TEXCOORD_0"));
            const auto indices =
                decoded(file, file.json["accessors"][int(primitive["indices"])]["bufferView"]);
            double worstNormal = 0, worstUv = 0, worstPosition = 0;
            for (size_t v = 0; v < vertexCount(part); ++v) {
                for (size_t k = 0; k < 3; ++k) {
                    // The stored integer is not divided by 32767: the node's scale holds the size
                    // of a step, and its translation the offset, for each axis.
                    const double p =
                        component<std::int16_t>(positions, 8, v, k) * double(n["scale"][k]) +
                        double(n["translation"][k]);
                    worstPosition =
                        std::max(worstPosition, std::abs(p - part.positions[3 * v + k]));
                    const double normal = component<std::int8_t>(normals, 4, v, k) / 127.0;
                    worstNormal = std::max(worstNormal, std::abs(normal - part.normals[3 * v + k]));
                }
                for (size_t k = 0; k < 2; ++k) {
                    const double uv = component<std::uint16_t>(uvs, 4, v, k) / 65535.0;
                    worstUv = std::max(worstUv, std::abs(uv - part.uvs[2 * v + k]));
                }
            }
            EXPECT_LE(worstPosition, tolerance);
            // Rounding to a multiple of 1/127 errs by at most half of that, about 0.0039; the
            // small addend leaves room for float rounding.
            EXPECT_LE(worstNormal, 0.5 / 127 + 1e-6);
            EXPECT_LE(worstUv, 0.5 / 65535 + 1e-7);
            std::vector<std::uint32_t> triangles(part.indices.size());
            std::memcpy(triangles.data(), indices.data(), indices.size());
            // Equality covers the order of the triangles and each one's first corner, so even a
            // rotated triangle fails.
            EXPECT_EQ(triangles, part.indices);
        }
    }
}

}  // namespace
