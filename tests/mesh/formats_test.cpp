// Each export format read back: by tinygltf for glTF, by a plain reader for OBJ and MTL.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "mesh/file_mesh.h"
#include "mesh/gltf.h"
#include "mesh/obj.h"
#include "mesh/stl.h"
#include "mesh/toadstool_mesh.h"
#include "meshes.h"
#include "model/sweep.h"
#include "model/traits_json.h"

namespace {

using namespace zelkrin::internal;

const std::string software = "zelkrin-export test";

// The mesh is built once for the suite and shared by its tests, which only read it. A test that
// changed it would change what the later ones compare against.
class Formats : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mesh = new Mesh(toadstoolMesh(1797933600u, 3, 1.0)); }
    static void TearDownTestSuite() { delete mesh; }
    static const Part& part(int i) {
        const Part* parts[] = {&mesh->parts[0], &mesh->parts[1], &mesh->parts[2]};
        return *parts[i];
    }
    static Mesh* mesh;
};
Mesh* Formats::mesh = nullptr;

// Follows accessor, view and buffer to the raw bytes and copies them out as T, so T must be the
// accessor's component type. The stride is not looked at: values must lie tightly packed, as 10
// VEC3 floats do in 120 bytes.
template <typename T>
std::vector<T> accessorValues(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
    const std::vector<unsigned char>& data = model.buffers[size_t(view.buffer)].data;
    // Anything but VEC3 and VEC2 counts as one component, which fits the scalar indices.
    const size_t components = accessor.type == TINYGLTF_TYPE_VEC3   ? 3
                              : accessor.type == TINYGLTF_TYPE_VEC2 ? 2
                                                                    : 1;
    std::vector<T> values(accessor.count * components);
    // The two offsets add up, the accessor's being relative to its view. Copying bytes asks no
    // alignment of the data for T.
    std::memcpy(values.data(), &data[view.byteOffset + accessor.byteOffset],
                values.size() * sizeof(T));
    return values;
}

// Walks from the scene's first node to its three children, which must stand in the order of the
// mesh's parts. Geometry is compared exactly, as the buffer holds the floats themselves. A failed
// ASSERT leaves this function only, not the test that called it.
void expectModel(const tinygltf::Model& model, const Mesh& mesh) {
    ASSERT_EQ(model.scenes.size(), 1u);
    const tinygltf::Node& root = model.nodes[size_t(model.scenes[0].nodes[0])];
    EXPECT_EQ(root.name, "toadstool");
    ASSERT_EQ(root.children.size(), 3u);
    const Part* parts[] = {&mesh.parts[0], &mesh.parts[1], &mesh.parts[2]};
    for (int i = 0; i < 3; ++i) {
        const Part& part = *parts[i];
        SCOPED_TRACE(part.name);
        const tinygltf::Mesh& m = model.meshes[size_t(model.nodes[size_t(root.children[i])].mesh)];
        EXPECT_EQ(m.name, part.name);
        ASSERT_EQ(m.primitives.size(), 1u);
        const tinygltf::Primitive& p = m.primitives[0];
        EXPECT_EQ(p.mode, TINYGLTF_MODE_TRIANGLES);
        EXPECT_EQ(accessorValues<float>(model, p.attributes.at("POSITION")), part.positions);
        EXPECT_EQ(accessorValues<float>(model, p.attributes.at("NORMAL")), part.normals);
        EXPECT_EQ(accessorValues<float>(model, p.attributes.at("TEXCOORD_0")), part.uvs);
        EXPECT_EQ(accessorValues<std::uint32_t>(model, p.indices), part.indices);
        const tinygltf::Material& material = model.materials[size_t(p.material)];
        EXPECT_EQ(material.name, part.name);
        const auto& pbr = material.pbrMetallicRoughness;
        for (int k = 0; k < 3; ++k) {
            // The file holds linear colour and the part sRGB, so the part's colour is converted
            // first. The factor went through decimal text and a double, hence the comparison
            // within a few float steps.
            EXPECT_FLOAT_EQ(float(pbr.baseColorFactor[size_t(k)]), linearFromSrgb(part.color[k]));
        }
        EXPECT_EQ(pbr.metallicFactor, 0.0);
        EXPECT_EQ(pbr.roughnessFactor, 1.0);
    }
    // The fixture's seed, 1797933600, is below 2^31 and so survives tinygltf's signed integers;
    // larger seeds need the text search of the last test.
    EXPECT_EQ(model.asset.extras.Get("seed").GetNumberAsDouble(), double(mesh.seed));
    EXPECT_EQ(model.asset.extras.Get("generation").GetNumberAsInt(), mesh.generation);
}

// The file as tinygltf reads it, which must take it without an error or a warning.
tinygltf::Model loaded(const std::string& file, bool binary) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    const bool read =
        binary ? loader.LoadBinaryFromMemory(&model, &error, &warning,
                                             reinterpret_cast<const unsigned char*>(file.data()),
                                             unsigned(file.size()))
               : loader.LoadASCIIFromString(&model, &error, &warning, file.data(),
                                            unsigned(file.size()), "");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a model.
    EXPECT_TRUE(read) << error;
    EXPECT_EQ(warning, "");
    return model;
}

TEST_F(Formats, GlbReadsBackAsTheMesh) {
    expectModel(loaded(gltfFile(*mesh, true, software), true), *mesh);
}

TEST_F(Formats, GltfJsonEmbedsItsBufferAndReadsBackAsTheMesh) {
    const std::string gltf = gltfFile(*mesh, false, software);
    // The buffer travels inside the JSON as a data URI, so the text loads without a second file.
    EXPECT_NE(gltf.find("data:application/octet-stream;base64,"), std::string::npos);
    expectModel(loaded(gltf, false), *mesh);
}

TEST(LinearFromSrgb, FollowsTheTransferFunction) {
    EXPECT_EQ(linearFromSrgb(0), 0.0f);
    EXPECT_EQ(linearFromSrgb(1), 1.0f);
    // 0.04 lies just under the sRGB curve's threshold of 0.04045, so this checks the straight
    // piece near black; 0.5 below checks the power piece.
    EXPECT_FLOAT_EQ(linearFromSrgb(0.04f), 0.04f / 12.92f);
    EXPECT_NEAR(linearFromSrgb(0.5f), 0.21404, 1e-5);
}

// The file as an OBJ reader sees it: v and vn number globally, "o" starts a part, and each
// face corner names a position and a normal.
struct ObjFile {
    std::string mtllib;
    std::vector<std::array<float, 3>> positions, normals;
    std::vector<std::array<float, 2>> uvs;
    // Both maps are keyed by the name on the latest "o" line.
    std::map<std::string, std::string> materialOf;
    std::map<std::string, std::vector<std::array<size_t, 3>>> cornersOf;  // (v, vt, vn), from 1
};

// Reads line by line and keeps the current part between lines, so an "o" line must come before the
// usemtl and f lines that belong to it. Lines with other tags are skipped. A vertex line with too
// few numbers throws from at().
ObjFile readObj(const std::string& text) {
    ObjFile obj;
    std::string part;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "mtllib") fields >> obj.mtllib;
        if (tag == "o") fields >> part;
        if (tag == "usemtl") fields >> obj.materialOf[part];
        if (tag == "v" || tag == "vn" || tag == "vt") {
            std::vector<float> v;
            for (std::string number; fields >> number;) {
                // Parsed straight to float, not by way of double, so that a number written with
                // enough digits gives back the same bits.
                v.push_back(std::strtof(number.c_str(), nullptr));
            }
            if (tag == "vt") {
                obj.uvs.push_back({v.at(0), v.at(1)});
            } else {
                (tag == "v" ? obj.positions : obj.normals).push_back({v.at(0), v.at(1), v.at(2)});
            }
        }
        if (tag == "f") {
            for (int k = 0; k < 3; ++k) {
                std::string corner;
                fields >> corner;
                // For "12/7/3" the slashes are at 2 and 4, which gives 12, 7 and 3. A corner
                // without a texture coordinate, "12//3", makes stoul throw, so every corner must
                // name all three.
                const size_t first = corner.find('/'), second = corner.find('/', first + 1);
                obj.cornersOf[part].push_back(
                    {std::stoul(corner.substr(0, first)),
                     std::stoul(corner.substr(first + 1, second - first - 1)),
                     std::stoul(corner.substr(second + 1))});
            }
        }
    }
    return obj;
}

// Position, normal and texture coordinates, whose v OBJ counts up the picture.
std::vector<std::array<float, 8>> partCorners(const Part& part) {
    // One entry for each index, not for each vertex: the file may number its vertices differently
    // from the mesh, yet the corners must agree in value and order.
    std::vector<std::array<float, 8>> corners;
    for (std::uint32_t i : part.indices) {
        const float* p = &part.positions[3 * i];
        const float* n = &part.normals[3 * i];
        const float* uv = &part.uvs[2 * i];
        // The flip turns a v of 0.25 into 0.75. It is done in double and then rounded to float,
        // and the test compares the result exactly with what the file holds.
        corners.push_back({p[0], p[1], p[2], n[0], n[1], n[2], uv[0], float(1.0 - double(uv[1]))});
    }
    return corners;
}

// Looks the corners up by their numbers to give the same list as partCorners. Numbers start at 1,
// hence the subtraction; a 0 would wrap to a huge index and at() would throw.
std::vector<std::array<float, 8>> objCorners(const ObjFile& obj, const std::string& part) {
    std::vector<std::array<float, 8>> corners;
    for (const auto& [v, vt, vn] : obj.cornersOf.at(part)) {
        const auto& p = obj.positions.at(v - 1);
        const auto& uv = obj.uvs.at(vt - 1);
        const auto& n = obj.normals.at(vn - 1);
        corners.push_back({p[0], p[1], p[2], n[0], n[1], n[2], uv[0], uv[1]});
    }
    return corners;
}

TEST_F(Formats, ObjReadsBackExactlyWithItsMaterials) {
    const ObjFile obj = readObj(objFile(*mesh, "third.mtl", software, "Y up."));
    EXPECT_EQ(obj.mtllib, "third.mtl");
    // Checked with ASSERT so that a file with a wrong number of parts stops here, before the
    // lookups by part name.
    ASSERT_EQ(obj.cornersOf.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(part(i).name);
        EXPECT_EQ(obj.materialOf.at(part(i).name), part(i).name);
        EXPECT_EQ(objCorners(obj, part(i).name), partCorners(part(i)));
    }
    const std::string text = objFile(*mesh, "third.mtl", software, "Y up.");
    EXPECT_NE(text.find("seed 1797933600, generation 3"), std::string::npos);

    // Kd is linear, as the glTF base colour is, so both files look alike in Blender.
    std::istringstream mtl(mtlFile(*mesh, software));
    std::string line, name;
    std::map<std::string, std::vector<float>> kd;
    while (std::getline(mtl, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        // The name holds until the next newmtl line, so each Kd is filed under the material it
        // follows.
        if (tag == "newmtl") fields >> name;
        float r, g, b;
        if (tag == "Kd" && fields >> r >> g >> b) kd[name] = {r, g, b};
    }
    const std::array<float, 3>& cap = mesh->parts[0].color;
    EXPECT_EQ(kd["cap"], (std::vector<float>{linearFromSrgb(cap[0]), linearFromSrgb(cap[1]),
                                             linearFromSrgb(cap[2])}));
    // White is 1 in sRGB and in linear alike, so no conversion is needed. A material without a Kd
    // line would give an empty vector here and fail.
    EXPECT_EQ(kd["spots"], (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(kd["stem"], (std::vector<float>{1, 1, 1}));
}

// The file's positions, written once each, make one closed surface: every edge of every
// face is met once the other way round by a face of the same or another part. So the cap
// and its spots, and the cap and the stem, share the positions of the cut.
TEST(ObjFile, IsOneClosedSurfaceWhosePartsShareTheCut) {
    // The scales run from 1e-6 to 1e6 so that very small and very large coordinates are written
    // too. Positions that should be shared but got separate numbers would show up as unmatched
    // edges.
    const struct {
        std::uint32_t seed;
        int generation;
        double scale;
    } cases[] = {{1797933600u, 1, 1.0}, {1u, 37, 0.37}, {4294967295u, 5, 1e-6}, {7u, 2, 1e6}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " generation " +
                     std::to_string(c.generation) + " scale " + std::to_string(c.scale));
        const ObjFile obj =
            readObj(objFile(fileMeshOf(c.seed, c.generation, c.scale), "t.mtl", software, "Y up."));
        // A face with positions 4, 7, 9 enters 4 to 7, 7 to 9 and 9 to 4, so its neighbour across
        // the first edge must enter 7 to 4. Only position numbers count, as normals and texture
        // coordinates may differ between faces that meet there.
        std::map<std::array<size_t, 2>, int> directedEdges;  // by position number
        std::map<std::string, std::set<size_t>> positionsOf;
        for (const auto& [part, corners] : obj.cornersOf) {
            for (size_t t = 0; t < corners.size(); t += 3) {
                for (size_t k = 0; k < 3; ++k) {
                    ++directedEdges[{corners[t + k][0], corners[t + (k + 1) % 3][0]}];
                    positionsOf[part].insert(corners[t + k][0]);
                }
            }
        }
        size_t unmatched = 0;
        for (const auto& [edge, count] : directedEdges) {
            const auto reverse = directedEdges.find({edge[1], edge[0]});
            // A count above 1 means two faces run along the edge in the same direction; no reverse
            // means a hole or a face turned the wrong way.
            if (count != 1 || reverse == directedEdges.end() || reverse->second != 1) ++unmatched;
        }
        EXPECT_EQ(unmatched, 0u);
        // Counts the position numbers used by both parts. Parts that only touched, each with
        // positions of its own, would give 0.
        const auto shared = [&](const std::string& a, const std::string& b) {
            size_t n = 0;
            for (size_t v : positionsOf[a]) n += positionsOf[b].count(v);
            return n;
        };
        EXPECT_GT(shared("cap", "spots"), 0u);
        // The cap and the stem must share at least as many positions as there are sectors around
        // the toadstool.
        EXPECT_GE(shared("cap", "stem"), size_t(sectorCount));
    }
}

// Blender reads the extras of nodes, not of the asset; a seed past 2^31 stays an integer.
TEST(GltfFile, SeedAndGenerationAreIntegersInTheRootNodesExtras) {
    // The largest 32-bit seed, 2^32 - 1, which a signed 32-bit integer cannot hold.
    Mesh mesh = fileMeshOf(4294967295u, 2, 1.0);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "glb" : "gltf");
        const std::string file = gltfFile(mesh, binary, software);
        // The character required after the digits rules out 4294967295.0 and exponents, and the
        // missing quote rules out a string. The optional space admits both compact and indented
        // JSON. In the binary file the search finds the same text in its JSON chunk.
        EXPECT_TRUE(std::regex_search(file, std::regex("\"seed\": ?4294967295[,}\n]")));
        const tinygltf::Model model = loaded(file, binary);
        EXPECT_EQ(model.nodes[0].name, "toadstool");
        // tinygltf reads integers into 32 signed bits, so the seed is read by the regex above.
        EXPECT_EQ(model.nodes[0].extras.Get("generation").GetNumberAsInt(), 2);
        EXPECT_EQ(model.asset.extras.Get("generation").GetNumberAsInt(), 2);
    }
}

// An STL's header is its text, then NULs to its 80 bytes, at least one (readers print it as
// a C string): the traits where they fit after any program's name, so that the library's
// and the exporter's hold them alike, else a note that they are left out, in words that
// fit whole after the longest name, seed and generation.
TEST(StlFile, TheHeaderIsItsTextThenNulsWithTheTraitsAlikeWhicheverProgramWrites) {
    const struct {
        std::uint32_t seed;
        int generation;
        const char* traits;
        const char* end;
    } cases[] = {
        {5, 1, "{}", ", millimetres, Z up"},
        {4294967295u, 1000000, "{}", ", millimetres, Z up"},
        {5, 1, R"({"stemBulgeHeight": -4})", R"(, traits {"stemBulgeHeight": -4})"},
        {5, 1, R"({"stemBulgeHeight": -4.5})", ", traits left out"},  // one NUL short
        {5, 1, R"({"capWidth": 9.5, "capHue": 120})", ", traits left out"},
        {4294967295u, 1000000, R"({"spotCount": 3})", ", traits left out"},
    };
    Mesh mesh = fileMeshOf(5, 1, 1.0);
    for (const auto& c : cases) {
        mesh.seed = c.seed;
        mesh.generation = c.generation;
        mesh.traits = traitsFromJson(c.traits);
        for (const std::string program :
             {"libzelkrin 4.0.0", "zelkrin-export 4.0.0", "zelkrin-export 99.99.99"}) {
            SCOPED_TRACE(program + " " + c.traits);
            std::string expected = program + ": seed " + std::to_string(c.seed) + ", generation " +
                                   std::to_string(c.generation) + c.end;
            ASSERT_LT(expected.size(), 80u);
            expected.resize(80, '\0');
            EXPECT_EQ(stlFile(mesh, program).substr(0, 80), expected);
        }
    }
}

// What is known of a glTF's size before it is built is its buffer's: exactly, plain, and no
// less, compressed; with and without texture coordinates, a texture whose length is no
// multiple of four, levels, and a part without triangles, which the file leaves out.
TEST(GltfFile, ItsBuffersSizeIsKnownBeforeItIsBuilt) {
    Mesh bare = fileMeshOf(1797933600u, 1, 1.0, 16);
    for (Part& part : bare.parts) part.uvs.clear();
    const Mesh fine = fileMeshOf(11, 1, 1.0, 32), coarse = fileMeshOf(11, 1, 1.0, 8);
    ASSERT_EQ(triangleCount(coarse.parts[1]), 0u);
    const std::string texture(1001, 'p');
    const struct {
        const char* name;
        std::vector<const Mesh*> levels;
        std::string texture;
    } cases[] = {
        {"no texture coordinates", {&bare}, ""},
        {"a texture", {&fine}, texture},
        {"levels, one with no spots", {&fine, &coarse}, ""},
    };
    for (const auto& c : cases) {
        for (const bool binary : {true, false}) {
            for (const bool compress : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (binary ? " .glb" : " .gltf") +
                             (compress ? " compressed" : ""));
                const std::vector<int> details =
                    c.levels.size() > 1 ? std::vector<int>{32, 8} : std::vector<int>{};
                const std::string file =
                    gltfLodFile(c.levels, details, binary, software, compress, c.texture);
                size_t known;  // the buffer's part of the file
                if (binary) {
                    std::uint32_t json;
                    std::memcpy(&json, &file[12], 4);
                    known = file.size() - json;
                } else {
                    const size_t uri = file.find("\"data:");
                    known = file.find('"', uri + 1) - uri - 1;
                }
                const std::uint64_t bound =
                    gltfSizeBound(c.levels, c.texture.size(), binary, compress);
                if (compress) {
                    EXPECT_GE(bound, known);
                } else {
                    EXPECT_EQ(bound, known);
                }
            }
        }
    }
}

// A file up to largestGltfBytes is written, and one a byte more is refused, saying why.
TEST(GltfFile, ASizePastTheLargestIsRefusedSayingWhy) {
    for (const bool binary : {true, false}) {
        EXPECT_EQ(gltfSizeFault(zelkrin::largestGltfBytes, binary), "");
    }
    EXPECT_EQ(gltfSizeFault(zelkrin::largestGltfBytes + 1, true),
              "the .glb would take about 4.0 GiB, past the 4.0 GiB (4294967295 bytes) that a "
              ".glb's 32-bit lengths can give");
    EXPECT_EQ(gltfSizeFault(std::uint64_t(5) << 30, false),
              "the .gltf would take about 5.0 GiB with its buffer as base64, past the 4.0 GiB "
              "(4294967295 bytes) that a glTF file may take");
}

}  // namespace
