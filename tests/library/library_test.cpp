// The library at its edges: values after a move, equality, and writers that check any mesh
// a caller hands them, fuzzed with random edits of a real one.
#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <zelkrin/zelkrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <type_traits>
#include <utility>

namespace {

TEST(Toadstool, AMovedFromToadstoolIsStillTheSameOne) {
    zelkrin::Toadstool t = zelkrin::grow(1797933600u, 3);
    const std::array<float, 3> color = t.capColor();
    // t is moved from twice, the second time after it has already given itself to moved, so
    // assigned comes out right only if a move leaves its source whole.
    const zelkrin::Toadstool moved = std::move(t);
    zelkrin::Toadstool assigned;
    assigned = std::move(t);
    const zelkrin::Toadstool* all[] = {&t, &moved, &assigned};
    for (const zelkrin::Toadstool* each : all) {
        EXPECT_EQ(each->capColor(), color);
        EXPECT_EQ(*each, zelkrin::grow(1797933600u, 3));
        EXPECT_EQ(zelkrin::buildMesh(*each, 1.0), zelkrin::buildMesh(moved, 1.0));
    }
}

TEST(Toadstool, DefaultIsTheFirstOfSeedZeroAndEqualityIsSeedAndGeneration) {
    const zelkrin::Toadstool t;
    EXPECT_EQ(t, zelkrin::grow(0, 1));
    EXPECT_EQ(t.capColor(), zelkrin::grow(0, 1).capColor());
    // Generation and seed are each changed alone, so an equality that overlooked either one would
    // fail here.
    EXPECT_NE(t, zelkrin::grow(0, 2));
    EXPECT_NE(t, zelkrin::grow(1, 1));
}

// The linear colour is what the files hold: the MTL's Kd of the cap.
TEST(Toadstool, TheLinearCapColourIsTheMaterialFilesKd) {
    const zelkrin::Toadstool t = zelkrin::grow(31337u, 2);
    const std::string mtl = zelkrin::mtlText(zelkrin::buildMesh(t, 1.0));
    // The inner find starts the search at the cap's material, so that another material's Kd above
    // it is not taken. The + 3 below steps over "Kd " to the first number.
    const size_t kd = mtl.find("Kd ", mtl.find("newmtl cap"));
    std::istringstream line(mtl.substr(kd + 3));
    std::array<float, 3> written;
    line >> written[0] >> written[1] >> written[2];
    // Exact equality, so the text must carry enough digits to give back the same floats.
    EXPECT_EQ(t.linearCapColor(), written);
    // A linear red below the plain one shows that the two colours differ, so the match above is
    // not just the same colour returned by both calls.
    EXPECT_LT(t.linearCapColor()[0], t.capColor()[0]);
}

TEST(Mesh, EqualityComparesEveryValue) {
    const zelkrin::Mesh a = zelkrin::buildMesh(zelkrin::grow(5, 1), {1.0, 16});
    EXPECT_EQ(a, zelkrin::Mesh(a));
    // Each edit has to change a stored value or its row proves nothing. Adding 1e-6f works for
    // small coordinates, but at 32 and above neighbouring floats lie about 4e-6 apart and the sum
    // would round back. Likewise the swap needs two different indices.
    const struct {
        const char* member;
        std::function<void(zelkrin::Mesh&)> edit;
    } edits[] = {
        {"seed", [](zelkrin::Mesh& m) { m.seed = 6; }},
        {"generation", [](zelkrin::Mesh& m) { m.generation = 2; }},
        {"traits", [](zelkrin::Mesh& m) { m.traits.stemFoot = 1.5; }},
        {"a part", [](zelkrin::Mesh& m) { m.parts.pop_back(); }},
        {"name", [](zelkrin::Mesh& m) { m.parts[1].name = "dots"; }},
        {"color", [](zelkrin::Mesh& m) { m.parts[0].color[2] = 0.5f; }},
        {"positions", [](zelkrin::Mesh& m) { m.parts[0].positions[4] += 1e-6f; }},
        {"normals", [](zelkrin::Mesh& m) { m.parts[2].normals[7] += 1e-6f; }},
        {"uvs", [](zelkrin::Mesh& m) { m.parts[2].uvs[3] = 0.5f; }},
        {"indices",
         [](zelkrin::Mesh& m) { std::swap(m.parts[0].indices[0], m.parts[0].indices[1]); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.member);
        // A fresh copy for each row, so that one edit cannot hide whether the next is noticed.
        zelkrin::Mesh b = a;
        e.edit(b);
        // This line uses != and the next one ==, so the two operators are held to the same answer.
        EXPECT_NE(a, b);
        EXPECT_FALSE(a == b);
    }
}

// A small sound mesh of the caller's own: two parts under other names, one of them
// without texture coordinates.
zelkrin::Mesh handMade() {
    // The lists are positions, normals, indices and texture coordinates, in Part's order.
    // Triangles 0 1 2 and 0 2 3 share the diagonal of a unit square. The fault table below counts
    // on these sizes: 12 position values less one gives its "11 position values".
    zelkrin::Part square{"tile",
                         {0.2f, 0.4f, 0.6f},
                         {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0},
                         {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
                         {0, 1, 2, 0, 2, 3},
                         {0, 0, 1, 0, 1, 1, 0, 1}};
    // Three vertices in the plane z = 1, with an empty last list for the texture coordinates. The
    // valid indices are 0 to 2, which is why the fault table uses 3 as the first one past the end.
    zelkrin::Part triangle{
        "flag", {1, 1, 1}, {0, 0, 1, 1, 0, 1, 0, 1, 1}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2}, {}};
    return {7, 1, {square, triangle}};
}

// The .glb as tinygltf reads it; no meshes where it cannot.
tinygltf::Model loadedGlb(const std::string& glb) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    // Any text in error counts as a failure even if the loader returns true; warnings are let
    // pass.
    if (!loader.LoadBinaryFromMemory(&model, &error, &warning,
                                     reinterpret_cast<const unsigned char*>(glb.data()),
                                     unsigned(glb.size())) ||
        !error.empty()) {
        return {};
    }
    return model;
}

bool readsAsGltf(const std::string& glb) {
    // Two is the number of parts in handMade, so this suits only that mesh and its edits. A failed
    // load gives a model with no meshes, and so false.
    return loadedGlb(glb).meshes.size() == 2;
}

TEST(Writers, ASoundHandMadeMeshIsWrittenUnderItsOwnNames) {
    const zelkrin::Mesh mesh = handMade();
    EXPECT_TRUE(readsAsGltf(zelkrin::gltfBytes(mesh, true)));
    const std::string obj = zelkrin::objText(mesh, "tiles.mtl");
    // The new line in the searched text pins the end of the name, so a longer name that starts
    // with "tile" would not match.
    EXPECT_NE(obj.find("o tile\n"), std::string::npos);
    EXPECT_NE(obj.find("o flag\n"), std::string::npos);
    EXPECT_NE(zelkrin::mtlText(mesh).find("newmtl flag\n"), std::string::npos);
}

// Each fault is refused by every writer that it matters to, naming the part and the fault.
TEST(Writers, AFaultyMeshIsRefusedNamingThePartAndTheFault) {
    // message is looked for inside what(), so a row may give only a piece of it. gltfToo is false
    // for the two faults that OBJ and MTL alone refuse: a space in a name and a name used twice.
    const struct {
        const char* name;
        std::function<void(zelkrin::Mesh&)> edit;
        const char* message;
        bool gltfToo;
    } cases[] = {
        {"no parts", [](zelkrin::Mesh& m) { m.parts.clear(); }, "the mesh has no parts", true},
        {"index past the vertices", [](zelkrin::Mesh& m) { m.parts[1].indices[2] = 3; },
         "part 1 \"flag\" has index 3 at 2, past its 3 vertices", true},
        {"positions not in threes", [](zelkrin::Mesh& m) { m.parts[0].positions.pop_back(); },
         "part 0 \"tile\" has 11 position values, not three for each vertex", true},
        {"a normal missing", [](zelkrin::Mesh& m) { m.parts[0].normals.resize(9); },
         "part 0 \"tile\" has 3 normals for 4 vertices", true},
        {"indices not in threes", [](zelkrin::Mesh& m) { m.parts[0].indices.pop_back(); },
         "part 0 \"tile\" has 5 indices, not three for each triangle", true},
        {"no triangles at all",
         [](zelkrin::Mesh& m) {
             // Every part has to lose its indices for this fault, because a mesh with just one
             // empty part is still written.
             for (zelkrin::Part& part : m.parts) part.indices.clear();
         },
         "the mesh has no triangles", true},
        {"no name", [](zelkrin::Mesh& m) { m.parts[1].name.clear(); }, "part 1 \"\" has no name",
         true},
        {"a new line in a name", [](zelkrin::Mesh& m) { m.parts[0].name = "a\nv 1 2 3"; },
         "has a control character in its name", true},
        {"not finite", [](zelkrin::Mesh& m) { m.parts[0].positions[4] = NAN; },
         "part 0 \"tile\" has a position value that is not finite, at 4", true},
        {"texture coordinates not two for each vertex",
         [](zelkrin::Mesh& m) { m.parts[0].uvs = {0, 0, 1, 0, 1, 1}; },
         "part 0 \"tile\" has 6 texture coordinate values, not two for each of its 4 vertices",
         true},
        {"a texture coordinate not finite",
         [](zelkrin::Mesh& m) { m.parts[1].uvs = {0, 0, 1, 0, 0, INFINITY}; },
         "part 1 \"flag\" has a texture coordinate value that is not finite, at 5", true},
        {"a normal of length 2", [](zelkrin::Mesh& m) { m.parts[0].normals[5] = 2; },
         "part 0 \"tile\" has a normal of length 2.000000 at vertex 1, not of unit length", true},
        {"a texture coordinate past 1", [](zelkrin::Mesh& m) { m.parts[0].uvs[2] = 2; },
         "part 0 \"tile\" has a texture coordinate value of 2.000000 at 2, outside 0 to 1", true},
        {"a texture coordinate below 0", [](zelkrin::Mesh& m) { m.parts[0].uvs[3] = -1; },
         "has a texture coordinate value of -1.000000 at 3, outside 0 to 1", true},
        {"a colour outside 0 to 1",
         [](zelkrin::Mesh& m) {
             // Two channels are out of range, 2 and -1, and the message expected names the one at
             // 0, so the first bad value is the one reported.
             m.parts[1].color = {2, -1, 0.5f};
         },
         "part 1 \"flag\" has a colour value of 2.000000 at 0, outside 0 to 1", true},
        {"a colour that is not a number", [](zelkrin::Mesh& m) { m.parts[0].color[2] = NAN; },
         "part 0 \"tile\" has a colour value of nan at 2", true},
        {"a space in a name", [](zelkrin::Mesh& m) { m.parts[0].name = "my tile"; },
         "part 0 \"my tile\" has a space in its name", false},
        {"one name twice", [](zelkrin::Mesh& m) { m.parts[1].name = "tile"; },
         "part 1 \"tile\" has the name of an earlier part", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zelkrin::Mesh mesh = handMade();
        c.edit(mesh);
        // The writers hold mesh by reference, so they see the edit made above and must run before
        // it goes out of scope.
        std::vector<std::function<void()>> writers = {[&] { zelkrin::objText(mesh, "m.mtl"); },
                                                      [&] { zelkrin::mtlText(mesh); }};
        if (c.gltfToo) {
            // Plain JSON and compressed binary are both tried, so neither way of writing can skip
            // the checks.
            writers.push_back([&] { zelkrin::gltfBytes(mesh, false); });
            writers.push_back([&] { zelkrin::gltfBytes(mesh, zelkrin::GltfOptions{true, true}); });
        }
        for (const auto& write : writers) {
            // One try for each writer, so that a refusal by the first does not keep the rest from
            // being called.
            try {
                write();
                // Reached only when nothing was thrown, which means that a faulty mesh was taken.
                ADD_FAILURE() << "written";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        }
        if (!c.gltfToo) {
            // What OBJ and MTL refuse over a name, glTF must still write, with both parts present
            // even when they share one name.
            EXPECT_TRUE(readsAsGltf(zelkrin::gltfBytes(mesh, true)));
        }
    }
}

// The spellings that read as a detail or as GltfOptions{} either mean what they say or do
// not compile.
template <typename Number, typename = void>
struct BuildsFromANumber : std::false_type {};
// Chosen when the call inside void_t compiles; otherwise the template above answers false. The
// type is matched exactly as given, so int, float and double can get different answers.
template <typename Number>
struct BuildsFromANumber<Number, std::void_t<decltype(zelkrin::buildMesh(
                                     std::declval<zelkrin::Toadstool>(), std::declval<Number>()))>>
    : std::true_type {};
template <typename T, typename = void>
struct BuildsFromOneBracedNumber : std::false_type {};
// Braces have no type to pass as a parameter, so the toadstool's type is the parameter instead.
// The call then depends on T, and one that does not compile selects the false case rather than
// stopping the build.
template <typename T>
struct BuildsFromOneBracedNumber<
    T, std::void_t<decltype(zelkrin::buildMesh(std::declval<T>(), {128}))>> : std::true_type {};
template <typename Number, typename = void>
struct WritesGltfFromANumber : std::false_type {};
// Asks whether gltfBytes takes a second argument of exactly this type, which tells a real bool
// from an int that would turn into one.
template <typename Number>
struct WritesGltfFromANumber<Number, std::void_t<decltype(zelkrin::gltfBytes(
                                         std::declval<zelkrin::Mesh>(), std::declval<Number>()))>>
    : std::true_type {};

static_assert(!BuildsFromANumber<int>::value, "buildMesh(t, 128) could mean a detail");
// Refusing int must not cost the calls that pass a scale, so double and float are checked to
// compile still.
static_assert(BuildsFromANumber<double>::value && BuildsFromANumber<float>::value);
static_assert(!BuildsFromOneBracedNumber<zelkrin::Toadstool>::value,
              "buildMesh(t, {128}) could mean a detail");
// gltfBytes(mesh, true) compiles and gltfBytes(mesh, 1) does not.
static_assert(WritesGltfFromANumber<bool>::value && !WritesGltfFromANumber<int>::value);

TEST(Spellings, EmptyBracesMeanTheDefaultOptions) {
    const zelkrin::Toadstool t = zelkrin::grow(1797933600u, 2);
    const zelkrin::Mesh mesh = zelkrin::buildMesh(t, {});
    EXPECT_EQ(mesh, zelkrin::buildMesh(t, zelkrin::MeshOptions{1.0, zelkrin::defaultDetail}));
    // Equal bytes here, and the "glTF" that opens a binary file on the next line, fix the default
    // as binary and uncompressed.
    EXPECT_EQ(zelkrin::gltfBytes(mesh, {}), zelkrin::gltfBytes(mesh, true));
    EXPECT_EQ(zelkrin::gltfBytes(mesh, {}).substr(0, 4), "glTF");
    EXPECT_EQ(zelkrin::gltfBytes(mesh, {false}), zelkrin::gltfBytes(mesh, false));
}

// A mesh whose positions all coincide is compressed with a step that can be undone: every
// node's scale is positive and the file holds no value that JSON cannot (a NaN is null).
TEST(Writers, APointLikeMeshIsCompressedWithAStepThatCanBeUndone) {
    zelkrin::Mesh mesh = handMade();
    for (zelkrin::Part& part : mesh.parts) {
        // Every extent becomes 0, so a step worked out from the extent alone would be 0 too, and
        // dividing by it would give values that are not finite.
        for (float& value : part.positions) value = 3.5f;
    }
    // JSON rather than binary, so that the whole result can be searched and parsed as text.
    const std::string text = zelkrin::gltfBytes(mesh, zelkrin::GltfOptions{false, true});
    EXPECT_EQ(text.find("null"), std::string::npos);
    const nlohmann::json gltf = nlohmann::json::parse(text);
    // The mesh has only two parts, so a third node is there as well; the loop passes over any node
    // without a mesh.
    ASSERT_EQ(gltf["nodes"].size(), 3u);
    for (const nlohmann::json& node : gltf["nodes"]) {
        if (!node.contains("mesh")) continue;
        // With a scale of 1 and a translation of 3.5, a stored offset of 0 comes back as 3.5
        // exactly.
        EXPECT_EQ(node["scale"], nlohmann::json({1.0, 1.0, 1.0}));
        EXPECT_EQ(node["translation"], nlohmann::json({3.5, 3.5, 3.5}));
    }
}

// The options' detail and scale, checked; the default detail is the viewer's, and a mesh
// without texture coordinates is still written.
TEST(BuildMesh, TakesADetailAndAScaleAndRefusesThemOutOfRange) {
    const zelkrin::Toadstool t = zelkrin::grow(1797933600u, 2);
    EXPECT_EQ(zelkrin::buildMesh(t, zelkrin::MeshOptions{}), zelkrin::buildMesh(t, 1.0));
    // Both meshes have the same scale, so only the detail can account for the difference in
    // triangles.
    const zelkrin::Mesh fine = zelkrin::buildMesh(t, {2.0, 128});
    const zelkrin::Mesh coarse = zelkrin::buildMesh(t, {2.0, 16});
    EXPECT_GT(fine.parts[0].indices.size(), coarse.parts[0].indices.size());
    for (const zelkrin::Part& part : fine.parts) {
        // Two texture values and three position values for each vertex: uvs / 2 must equal
        // positions / 3, written as products so that no remainder is lost. Four vertices give 8 *
        // 3 = 12 * 2.
        EXPECT_EQ(part.uvs.size() * 3, part.positions.size() * 2) << part.name;
    }
    // 7 and 513 lie one step outside each end of the range of details. Each row has a single
    // option out of range, so its message can come only from that one.
    const struct {
        zelkrin::MeshOptions options;
        const char* message;
    } cases[] = {
        {{1.0, 7}, "zelkrin::buildMesh: the detail must be from 8 to 512, not 7"},
        {{1.0, 513}, "not 513"},
        {{0.0, 64}, "zelkrin::buildMesh: the scale must be from 0.000001 to 1000000, not 0"},
    };
    for (const auto& c : cases) {
        try {
            zelkrin::buildMesh(t, c.options);
            // Reached only if buildMesh took options that it should refuse.
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    zelkrin::Mesh bare = coarse;
    // No texture coordinates at all is allowed; it is a wrong count of them that the writers
    // refuse.
    for (zelkrin::Part& part : bare.parts) part.uvs.clear();
    const tinygltf::Model bareModel = loadedGlb(zelkrin::gltfBytes(bare, true));
    ASSERT_EQ(bareModel.meshes.size(), 3u);
    for (const tinygltf::Mesh& mesh : bareModel.meshes) {
        // The attribute has to be absent altogether, not present and empty.
        EXPECT_EQ(mesh.primitives.at(0).attributes.count("TEXCOORD_0"), 0u);
    }
    // The OBJ likewise holds no texture coordinate lines.
    EXPECT_EQ(zelkrin::objText(bare, "b.mtl").find("vt "), std::string::npos);
}

// At detail 8 the spots of seed 11 cover no corner of the cap's grid: the part is empty,
// and every writer still takes the mesh, the glTF leaving the part out.
TEST(Writers, TakeAMeshWhoseSpotsAreEmptyAtACoarseDetail) {
    const zelkrin::Mesh mesh = zelkrin::buildMesh(zelkrin::grow(11, 1), {1.0, 8});
    // Stops the test here if a part is missing, since the next line indexes the second one.
    ASSERT_EQ(mesh.parts.size(), 3u);
    EXPECT_TRUE(mesh.parts[1].indices.empty());
    // Cap and stem remain. A failed load would give no meshes, so this also shows that the file
    // can be read.
    EXPECT_EQ(loadedGlb(zelkrin::gltfBytes(mesh, true)).meshes.size(), 2u);
    // OBJ and MTL, unlike glTF, still name the empty part.
    EXPECT_NE(zelkrin::objText(mesh, "m.mtl").find("o spots\n"), std::string::npos);
    EXPECT_NE(zelkrin::mtlText(mesh).find("newmtl spots"), std::string::npos);
}

// Compressed, the file requires both extensions of its encoding and is a quarter of the
// plain one's size; plain, the options give gltfBytes(mesh, binary)'s bytes.
TEST(Writers, GltfOptionsCompressForTheWeb) {
    const zelkrin::Mesh mesh = zelkrin::buildMesh(zelkrin::grow(1797933600u, 1), 1.0);
    EXPECT_EQ(zelkrin::gltfBytes(mesh, zelkrin::GltfOptions{false, false}),
              zelkrin::gltfBytes(mesh, false));
    const std::string plain = zelkrin::gltfBytes(mesh, true);
    const std::string compressed = zelkrin::gltfBytes(mesh, zelkrin::GltfOptions{true, true});
    // Multiplied before it is divided, so that whole-number division loses almost nothing: for
    // 1000 plain bytes the limit is 400. That leaves room above the quarter expected.
    EXPECT_LT(compressed.size(), plain.size() * 2 / 5);
    // The JSON inside a binary file is plain text, so it can be searched directly. The extensions
    // are matched as one string, which makes their order and the lack of spaces part of the check.
    for (const char* required : {"\"extensionsRequired\":[\"EXT_meshopt_compression\","
                                 "\"KHR_mesh_quantization\"]",
                                 "\"positionTolerance\":"}) {
        EXPECT_NE(compressed.find(required), std::string::npos) << required;
    }
    // The compressed path must check its mesh too: a default one has no parts.
    EXPECT_THROW(zelkrin::gltfBytes(zelkrin::Mesh{}, zelkrin::GltfOptions{true, true}),
                 std::invalid_argument);
}

TEST(GltfLodBytes, NamesTheCoarserLevelsFromTheFirstAndRefusesBadDetails) {
    const zelkrin::Toadstool t = zelkrin::grow(7, 1);
    const tinygltf::Model model = loadedGlb(zelkrin::gltfLodBytes(t, {128, 32, 8}, 1.0, true));
    ASSERT_EQ(model.nodes.size(), 12u);  // three levels, each over three parts
    // Node 0 is the finest level and lists only the others, so ids 0 is the level of detail 32 and
    // ids 1 the level of detail 8.
    const tinygltf::Value& ids = model.nodes[0].extensions.at("MSFT_lod").Get("ids");
    ASSERT_EQ(ids.ArrayLen(), 2u);
    EXPECT_EQ(model.meshes.size(), 9u);
    // Named as engines group levels, the root apart from the scene, three materials in all.
    EXPECT_EQ(model.nodes[0].name, "toadstool_LOD0");
    EXPECT_EQ(model.nodes[size_t(ids.Get(1).GetNumberAsInt())].name, "toadstool_LOD2");
    EXPECT_NE(model.scenes[0].name, model.nodes[0].name);
    std::vector<std::string> levelParts;
    // Goes from the first coarser level to its children, whose order must be cap, spots, stem.
    for (int child : model.nodes[size_t(ids.Get(0).GetNumberAsInt())].children) {
        levelParts.push_back(model.nodes[size_t(child)].name);
    }
    EXPECT_EQ(levelParts, (std::vector<std::string>{"cap_LOD1", "spots_LOD1", "stem_LOD1"}));
    ASSERT_EQ(model.materials.size(), 3u);
    for (const tinygltf::Mesh& mesh : model.meshes) {
        // "cap_LOD1" gives "cap"; a name without an underscore is taken whole, as find then
        // returns npos. So the nine meshes must share the three materials by part.
        const std::string part = mesh.name.substr(0, mesh.name.find('_'));
        EXPECT_EQ(model.materials[size_t(mesh.primitives[0].material)].name, part) << mesh.name;
    }
    // Compressed as gltfBytes compresses, and {} is binary as there.
    const std::string compressed = zelkrin::gltfLodBytes(t, {128, 32}, 1.0, {true, true});
    // The searched text ends at the comma, so it requires the first extension and leaves open what
    // follows it.
    EXPECT_NE(compressed.find("\"extensionsRequired\":[\"EXT_meshopt_compression\","),
              std::string::npos);
    EXPECT_LT(compressed.size(), zelkrin::gltfLodBytes(t, {128, 32}, 1.0, true).size() / 2);
    EXPECT_EQ(zelkrin::gltfLodBytes(t, {128, 32}, 1.0, {}),
              zelkrin::gltfLodBytes(t, {128, 32}, 1.0, true));
    // The rows cover too few details, nine where eight is the most, a rising order, a repeat, and
    // a detail out of range. The repeat shows that the order must fall strictly: 64 after 64 is
    // refused as 64 after 16 is.
    const struct {
        std::vector<int> details;
        const char* message;
    } cases[] = {
        {{64},
         "zelkrin::gltfLodBytes: levels of detail need two to 8 details, finest first, not 1"},
        {{512, 256, 128, 64, 32, 24, 16, 12, 8}, "need two to 8 details, finest first, not 9"},
        {{16, 64}, "the details must run from the finest to the coarsest, and 64 follows 16"},
        {{64, 64}, "and 64 follows 64"},
        {{600, 64}, "detail 600 is not from 8 to 512"},
    };
    for (const auto& c : cases) {
        try {
            zelkrin::gltfLodBytes(t, c.details, 1.0, false);
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The details are valid here, so it is the scale of 10000000, past the limit of 1000000, that
    // must be refused.
    EXPECT_THROW(zelkrin::gltfLodBytes(t, {64, 16}, 1e7, true), std::invalid_argument);
}

// The OBJ says how tall the mesh it holds is, whatever scale it was built at.
TEST(Writers, TheObjSaysTheHeightOfItsOwnMesh) {
    const zelkrin::Toadstool t = zelkrin::grow(1797933600u, 1);
    for (double scale : {1.0, 2.5, 1000.0}) {
        const zelkrin::Mesh mesh = zelkrin::buildMesh(t, {scale, 16});
        // Opposite infinities, so that the first height read replaces both.
        float low = HUGE_VALF, high = -HUGE_VALF;
        for (const zelkrin::Part& part : mesh.parts) {
            // Positions run x, y, z, so the heights are at 1, 4, 7 and so on.
            for (size_t i = 1; i < part.positions.size(); i += 3) {
                low = std::min(low, part.positions[i]);
                high = std::max(high, part.positions[i]);
            }
        }
        char expected[64];
        // %.4g keeps four significant digits, so 12.3456 is written as 12.35. The difference is
        // taken in double, because a float subtraction could round to another last digit.
        std::snprintf(expected, sizeof expected, "\n# Y up, %.4g units tall; front view from +Z.\n",
                      double(high) - low);
        const std::string obj = zelkrin::objText(mesh, "m.mtl");
        EXPECT_NE(obj.find(expected), std::string::npos) << obj.substr(0, 120);
        // The height must come from the mesh itself, with no mention of an exporter option that a
        // caller of the library never gave.
        EXPECT_EQ(obj.find("--scale"), std::string::npos);
    }
    // The hand-made mesh runs from y = 0 to y = 1, so its height prints as "1" with no decimals.
    EXPECT_NE(zelkrin::objText(handMade(), "m.mtl").find("# Y up, 1 units tall;"),
              std::string::npos);
}

// The OBJ's mtllib line ends at a space or a new line, which would lose the file's name or
// add lines of the caller's to the OBJ.
TEST(Writers, TheMaterialFileNameIsRefusedWithASpaceOrAControlCharacter) {
    // The empty name is refused as well, and the tab stands for control characters other than a
    // new line.
    for (const char* name : {"", "my tiles.mtl", "tiles.mtl\nv 0 0 0", "tab\t.mtl"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(zelkrin::objText(handMade(), name), std::invalid_argument);
    }
}

// Random edits of a real mesh: every writer either refuses the mesh or writes a file whose
// every index names a vertex; nothing else happens (the sanitizer tree runs this too).
TEST(Writers, RandomEditsOfARealMeshAreWrittenOrRefused) {
    const zelkrin::Mesh real = zelkrin::buildMesh(zelkrin::grow(1797933600u, 1), 1.0);
    // A fixed seed gives the same run of numbers each time, so a round that fails can be run
    // again.
    std::mt19937 random(20261224);
    int refused = 0;
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        // Each round starts from the real mesh, so edits do not pile up and a refusal comes from
        // one edit alone.
        zelkrin::Mesh mesh = real;
        zelkrin::Part& part = mesh.parts[random() % mesh.parts.size()];
        switch (random() % 11) {
            case 0:
                // Any 32-bit value, so nearly always far past the last vertex.
                part.indices[random() % part.indices.size()] = std::uint32_t(random());
                break;
            case 1:
                // The new size runs from 0 to three more than the old, so the list may shrink,
                // stay or grow with zeros. Three values more make a whole extra vertex that has no
                // normal, which a check for multiples of three alone would let through.
                part.positions.resize(random() % (part.positions.size() + 4));
                break;
            case 2:
                part.normals.resize(random() % (part.normals.size() + 4));
                break;
            case 3:
                part.indices.resize(random() % (part.indices.size() + 4));
                break;
            case 4:
                part.positions[random() % part.positions.size()] = float(random());
                // Up to about 4.3e9: finite, but far outside the rest of the mesh.
                break;
            case 5:
                // None, one or two copies of one character from 0 to 127, which takes in empty
                // names, control characters, spaces and quotes.
                part.name = std::string(random() % 3, char(random() % 128));
                break;
            case 6:
                part.uvs.resize(random() % (part.uvs.size() + 4));
                break;
            case 7:
                // The factor is 0 to 4: 1 leaves the normal as it was, while the others can spoil
                // its unit length.
                part.normals[random() % part.normals.size()] *= float(random() % 5);
                break;
            case 8:
                // Adds -1, 0 or 1, so 0.25 becomes -0.75, stays, or becomes 1.25; only the middle
                // one is within range.
                part.uvs[random() % part.uvs.size()] += float(random() % 3) - 1.0f;
                break;
            case 9:
                part.color[random() % 3] += float(random() % 3) - 1.0f;
                break;
            case 10:
                // Alters every part, not just the one picked, so that the whole mesh shrinks to a
                // point and the compressed writer meets an extent of 0.
                for (zelkrin::Part& each : mesh.parts) {
                    for (float& value : each.positions) value = 1.0f;
                }
                break;
        }
        // Plain JSON, plain binary, then compressed JSON.
        for (const zelkrin::GltfOptions options :
             {zelkrin::GltfOptions{false, false}, zelkrin::GltfOptions{true, false},
              zelkrin::GltfOptions{false, true}}) {
            try {
                const std::string file = zelkrin::gltfBytes(mesh, options);
                // A value that is not finite would appear in the JSON as null. The edited names
                // have at most two characters, so they cannot spell the word themselves.
                EXPECT_EQ(file.find("null"), std::string::npos);
                ++written;
            } catch (const std::invalid_argument&) {
                // Only this type counts as a refusal; any other exception leaves the test and
                // fails it.
                ++refused;
            }
        }
        try {
            const std::string obj = zelkrin::objText(mesh, "m.mtl");
            // Counts the vertices met so far, so a face may name only those written above it.
            size_t vertices = 0;
            std::istringstream lines(obj);
            for (std::string line; std::getline(lines, line);) {
                // The space after the v keeps "vn" and "vt" lines out of the count.
                if (line.rfind("v ", 0) == 0) ++vertices;
                if (line.rfind("f ", 0) != 0) continue;
                std::istringstream corners(line.substr(2));
                // Reads the position number of each corner and stops at its slash; ignore then
                // drops the rest up to the next space. From "5/7/6 8/9/6" it takes 5, skips "/7/6
                // " and takes 8.
                for (size_t v; corners >> v;) {
                    ASSERT_GE(v, 1u);
                    ASSERT_LE(v, vertices) << line;
                    corners.ignore(32, ' ');
                }
            }
            ++written;
        } catch (const std::invalid_argument&) {
            ++refused;
        }
    }
    // 300 rounds of four files each make 1200 results. The two floors keep the test from passing
    // when nearly all of them go one way, as they would if the writers refused everything or
    // checked nothing.
    EXPECT_GT(refused, 100);
    EXPECT_GT(written, 100);
}

}  // namespace

namespace {

TEST(Traits, AToadstoolsTraitsGrowItAgainAndSetTraitsShowInItsMesh) {
    const zelkrin::Toadstool seeds = zelkrin::grow(1797933600u, 2);
    EXPECT_EQ(zelkrin::grow(1797933600u, 2, {}), seeds);
    const zelkrin::Traits all = zelkrin::traitsOf(seeds);
    // An assertion that stops the test, because the count is dereferenced below.
    ASSERT_TRUE(all.capWidth && all.capHue && all.spotCount && all.spotColor);
    // A seed's own cap is told by its hue and the like; a whole colour is reported only when one
    // was set, as the last line of this test shows.
    EXPECT_FALSE(all.capColor);
    EXPECT_EQ(*all.spotCount, 5);
    EXPECT_EQ(all.spots.size(), 5u);
    // The seed's traits, set on another seed, make the same mesh; a toadstool with traits set
    // is another toadstool, though its seed and generation are the same.
    const zelkrin::Toadstool again =
        zelkrin::grow(7, 1, zelkrin::traitsFromJson(zelkrin::traitsJson(all)));
    zelkrin::Mesh fromSeed = zelkrin::buildMesh(seeds, {1.0, 32});
    zelkrin::Mesh fromTraits = zelkrin::buildMesh(again, {1.0, 32});
    // The mesh records the traits set, which the seed's own leaves empty.
    EXPECT_EQ(fromTraits.traits, zelkrin::traitsFromJson(zelkrin::traitsJson(all)));
    EXPECT_EQ(fromSeed.traits, zelkrin::Traits{});
    // Seed, generation and traits are known to differ, so they are made equal first; the
    // comparison below then rests on the parts alone.
    fromTraits.seed = fromSeed.seed;
    fromTraits.generation = fromSeed.generation;
    fromTraits.traits = {};
    EXPECT_EQ(fromTraits, fromSeed);
    // Setting traits to the very values that the seed gives still counts as setting them.
    EXPECT_NE(zelkrin::grow(1797933600u, 2, all), seeds);

    zelkrin::Traits red;
    // Channels are fractions of 255, so 200 is about 0.784. The checks below are exact, so a
    // colour must come through unchanged rather than by way of hue and back.
    red.capColor = zelkrin::Color{200 / 255.0f, 16 / 255.0f, 46 / 255.0f};
    red.stemColor = zelkrin::Color{0.5f, 0.4f, 0.3f};
    red.spotCount = 0;
    const zelkrin::Toadstool t = zelkrin::grow(1797933600u, 2, red);
    EXPECT_EQ(t.capColor(), *red.capColor);
    const zelkrin::Mesh mesh = zelkrin::buildMesh(t, {1.0, 64});
    EXPECT_EQ(mesh.parts[0].color, *red.capColor);
    // With a count of 0 the spots' part is empty but keeps its place, so the stem is still at
    // index 2.
    EXPECT_TRUE(mesh.parts[1].indices.empty());
    EXPECT_EQ(mesh.parts[2].color, *red.stemColor);
    EXPECT_EQ(zelkrin::traitsOf(t).capColor, red.capColor);
}

TEST(Traits, BadTraitsAreRefusedOnceNamingTheTrait) {
    zelkrin::Traits wide;
    // Past the upper limit of 10.5. The last row passes these traits with generation 0 as well,
    // and its message shows that the generation is checked first.
    wide.capWidth = 12;
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { zelkrin::grow(1, 1, wide); },
         "zelkrin::grow: capWidth must be from 7 to 10.5, not 12"},
        {[] { zelkrin::traitsFromJson(R"({"capColour": "#ffffff"})"); },
         "zelkrin::traitsFromJson: unknown trait capColour"},
        {[] { zelkrin::traitsFromJson("7"); },
         "zelkrin::traitsFromJson: the traits must be a JSON object"},
        {[&] { zelkrin::grow(1, 0, wide); },
         "zelkrin::grow: the generation must be from 1 to 1000000, not 0"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message << ": taken";
        } catch (const std::invalid_argument& e) {
            // The whole message is compared, not a piece of it as in the tests above, so a
            // function name put in front twice would fail.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
