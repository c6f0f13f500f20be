// Each export format read back: by tinygltf for glTF, by a plain reader for OBJ and MTL.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstring>
#include <map>
#include <sstream>

#include "export/gltf_export.h"
#include "export/obj_export.h"
#include "export/toadstool_mesh.h"

namespace {

using namespace zelkrin;

// Passed to each export call in this file, so the files under test differ only in format.
const std::string generator = "zelkrin-export test";

// Holds one mesh for the whole suite. The tests only read it, so they can run in any order and
// building it once is enough.
class Formats : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Seed 1797933600 and generation 3 come back in the OBJ test, which looks for both numbers
        // in the file's text; change them together.
        mesh = new ToadstoolMesh(buildToadstoolMesh(1797933600u, 3, 1.0));
    }
    static void TearDownTestSuite() { delete mesh; }
    // Gives the parts in the order cap, spots, stem. The index is not checked, so i must be 0, 1
    // or 2.
    static const MeshPart& part(int i) {
        const MeshPart* parts[] = {&mesh->cap, &mesh->spots, &mesh->stem};
        return *parts[i];
    }
    static ToadstoolMesh* mesh;
};
ToadstoolMesh* Formats::mesh = nullptr;

// Copies an accessor's raw bytes out as T. The caller must name the stored component type, as
// neither that type nor a stride is looked at: values are read as tightly packed.
template <typename T>
std::vector<T> accessorValues(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
    const std::vector<unsigned char>& data = model.buffers[size_t(view.buffer)].data;
    // A VEC3 accessor counts vectors, not floats: a count of 10 gives 30 values. Any other type is
    // read as one value per element.
    const size_t components = accessor.type == TINYGLTF_TYPE_VEC3 ? 3 : 1;
    std::vector<T> values(accessor.count * components);
    // The two offsets add up: the view starts inside the buffer, and the accessor starts inside
    // the view.
    std::memcpy(values.data(), &data[view.byteOffset + accessor.byteOffset],
                values.size() * sizeof(T));
    return values;
}

// A failed ASSERT here leaves only this function, and the calling test goes on, so both tests call
// it last.
void expectModel(const tinygltf::Model& model, const ToadstoolMesh& mesh) {
    ASSERT_EQ(model.scenes.size(), 1u);
    const tinygltf::Node& root = model.nodes[size_t(model.scenes[0].nodes[0])];
    EXPECT_EQ(root.name, "toadstool");
    // The loop below pairs children with parts by index, so the node order must be cap, spots,
    // stem.
    ASSERT_EQ(root.children.size(), 3u);
    const MeshPart* parts[] = {&mesh.cap, &mesh.spots, &mesh.stem};
    for (int i = 0; i < 3; ++i) {
        const MeshPart& part = *parts[i];
        SCOPED_TRACE(part.name);
        const tinygltf::Mesh& m = model.meshes[size_t(model.nodes[size_t(root.children[i])].mesh)];
        EXPECT_EQ(m.name, part.name);
        ASSERT_EQ(m.primitives.size(), 1u);
        const tinygltf::Primitive& p = m.primitives[0];
        EXPECT_EQ(p.mode, TINYGLTF_MODE_TRIANGLES);
        // Compared exactly, without a tolerance: the floats are stored as binary, so no rounding
        // may happen on the way.
        EXPECT_EQ(accessorValues<float>(model, p.attributes.at("POSITION")), part.positions);
        EXPECT_EQ(accessorValues<float>(model, p.attributes.at("NORMAL")), part.normals);
        EXPECT_EQ(accessorValues<std::uint32_t>(model, p.indices), part.indices);
        const tinygltf::Material& material = model.materials[size_t(p.material)];
        EXPECT_EQ(material.name, part.name);
        const auto& pbr = material.pbrMetallicRoughness;
        for (int k = 0; k < 3; ++k) {
            // glTF keeps base colours linear while the part's colour is sRGB, so the expected
            // value is converted first.
            EXPECT_FLOAT_EQ(float(pbr.baseColorFactor[size_t(k)]), linearFromSrgb(part.color[k]));
        }
        // glTF takes a missing metallic factor as 1, so 0 is read back only if the file states it.
        EXPECT_EQ(pbr.metallicFactor, 0.0);
        EXPECT_EQ(pbr.roughnessFactor, 1.0);
    }
    // Read as a double because a seed can go up to 4294967295, beyond a 32-bit int; a double holds
    // each such number exactly.
    EXPECT_EQ(model.asset.extras.Get("seed").GetNumberAsDouble(), double(mesh.seed));
    EXPECT_EQ(model.asset.extras.Get("generation").GetNumberAsInt(), mesh.generation);
}

TEST_F(Formats, GlbReadsBackAsTheMesh) {
    const std::string glb = gltfFile(*mesh, true, generator);
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&model, &error, &warning,
                                            reinterpret_cast<const unsigned char*>(glb.data()),
                                            unsigned(glb.size())))
        << error;
    EXPECT_EQ(warning, "");
    expectModel(model, *mesh);
}

TEST_F(Formats, GltfJsonEmbedsItsBufferAndReadsBackAsTheMesh) {
    const std::string gltf = gltfFile(*mesh, false, generator);
    // The data URI carries the geometry inside the JSON, so the loader can rebuild the mesh from
    // this one string.
    EXPECT_NE(gltf.find("data:application/octet-stream;base64,"), std::string::npos);
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadASCIIFromString(&model, &error, &warning, gltf.data(),
                                           unsigned(gltf.size()), ""))
        << error;
    expectModel(model, *mesh);
}

TEST(LinearFromSrgb, FollowsTheTransferFunction) {
    EXPECT_EQ(linearFromSrgb(0), 0.0f);
    EXPECT_EQ(linearFromSrgb(1), 1.0f);
    EXPECT_FLOAT_EQ(linearFromSrgb(0.04f), 0.04f / 12.92f);
    EXPECT_NEAR(linearFromSrgb(0.5f), 0.21404, 1e-5);
}

// The parts as an OBJ reader sees them: "o" starts a part, v and vn number globally.
struct ObjPart {
    std::string material;
    std::vector<float> positions, normals;
    std::vector<std::uint32_t> indices;
};

// Needs an "o" line before the first usemtl, v, vn or f line, because current is null until then.
std::map<std::string, ObjPart> readObj(const std::string& text, std::string& mtllib) {
    std::map<std::string, ObjPart> parts;
    size_t seen = 0;  // v lines so far, in every part
    ObjPart* current = nullptr;
    size_t firstOfPart = 1;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "mtllib") fields >> mtllib;
        if (tag == "o") {
            std::string name;
            fields >> name;
            // The pointer stays good while later parts are added, since a std::map does not move
            // its elements.
            current = &parts[name];
            // OBJ numbers from 1 through the whole file. After a first part of 100 vertices the
            // next one starts at 101, and its corner "101//101" becomes index 0.
            firstOfPart = seen + 1;
        }
        if (tag == "usemtl") fields >> current->material;
        if (tag == "v" || tag == "vn") {
            std::string x, y, z;
            fields >> x >> y >> z;
            if (tag == "v") ++seen;
            for (const std::string* s : {&x, &y, &z}) {
                (tag == "v" ? current->positions : current->normals)
                    .push_back(std::strtof(s->c_str(), nullptr));
            }
        }
        if (tag == "f") {
            for (int k = 0; k < 3; ++k) {
                std::string corner;
                fields >> corner;
                const size_t slashes = corner.find("//");
                // The position and normal numbers must agree, which is why counting v lines alone
                // is enough.
                EXPECT_EQ(corner.substr(0, slashes), corner.substr(slashes + 2));
                // stoul stops at the first slash, so only the position number is converted.
                current->indices.push_back(std::uint32_t(std::stoul(corner) - firstOfPart));
            }
        }
    }
    return parts;
}

TEST_F(Formats, ObjReadsBackExactlyWithItsMaterials) {
    std::string mtllib;
    const auto parts = readObj(objFile(*mesh, "third.mtl", generator), mtllib);
    EXPECT_EQ(mtllib, "third.mtl");
    ASSERT_EQ(parts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(part(i).name);
        const ObjPart& read = parts.at(part(i).name);
        EXPECT_EQ(read.material, part(i).name);
        EXPECT_EQ(read.positions, part(i).positions);
        EXPECT_EQ(read.normals, part(i).normals);
        EXPECT_EQ(read.indices, part(i).indices);
    }
    const std::string obj = objFile(*mesh, "third.mtl", generator);
    EXPECT_NE(obj.find("seed 1797933600, generation 3"), std::string::npos);

    std::istringstream mtl(mtlFile(*mesh, generator));
    std::string line, name;
    std::map<std::string, std::vector<float>> kd;
    while (std::getline(mtl, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "newmtl") fields >> name;
        float r, g, b;
        // Kd belongs to the newmtl line last read, whose name is kept from one line to the next.
        if (tag == "Kd" && fields >> r >> g >> b) kd[name] = {r, g, b};
    }
    // MTL holds the part's colour as it is, without the linear conversion glTF gets.
    EXPECT_EQ(kd["cap"],
              (std::vector<float>{mesh->cap.color[0], mesh->cap.color[1], mesh->cap.color[2]}));
    EXPECT_EQ(kd["spots"], (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(kd["stem"], (std::vector<float>{1, 1, 1}));
}

}  // namespace
