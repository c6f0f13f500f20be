// The library at its edges: values after a move, equality, and writers that check any mesh
// a caller hands them, fuzzed with random edits of a real one.
#include <tiny_gltf.h>
#include <zelkrin/zelkrin.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <utility>

namespace {

TEST(Toadstool, AMovedFromToadstoolIsStillTheSameOne) {
    zelkrin::Toadstool t = zelkrin::grow(1797933600u, 3);
    const std::array<float, 3> color = t.capColor();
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
    EXPECT_NE(t, zelkrin::grow(0, 2));
    EXPECT_NE(t, zelkrin::grow(1, 1));
}

// The linear colour is what the files hold: the MTL's Kd of the cap.
TEST(Toadstool, TheLinearCapColourIsTheMaterialFilesKd) {
    const zelkrin::Toadstool t = zelkrin::grow(31337u, 2);
    const std::string mtl = zelkrin::mtlText(zelkrin::buildMesh(t, 1.0));
    const size_t kd = mtl.find("Kd ", mtl.find("newmtl cap"));
    std::istringstream line(mtl.substr(kd + 3));
    std::array<float, 3> written;
    line >> written[0] >> written[1] >> written[2];
    EXPECT_EQ(t.linearCapColor(), written);
    EXPECT_LT(t.linearCapColor()[0], t.capColor()[0]);
}

TEST(Mesh, EqualityComparesEveryValue) {
    const zelkrin::Mesh a = zelkrin::buildMesh(zelkrin::grow(5, 1), 1.0);
    zelkrin::Mesh b = a;
    EXPECT_EQ(a, b);
    b.parts[2].normals[7] += 1e-6f;
    EXPECT_NE(a, b);
    b = a;
    b.seed = 6;
    EXPECT_NE(a, b);
}

// A small sound mesh of the caller's own: two parts under other names.
zelkrin::Mesh handMade() {
    zelkrin::Part square{"tile", {0.2f, 0.4f, 0.6f}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0},
                         {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2, 0, 2, 3}};
    zelkrin::Part triangle{"flag", {1, 1, 1}, {0, 0, 1, 1, 0, 1, 0, 1, 1},
                           {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2}};
    return {7, 1, {square, triangle}};
}

bool readsAsGltf(const std::string& glb) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    return loader.LoadBinaryFromMemory(&model, &error, &warning,
                                       reinterpret_cast<const unsigned char*>(glb.data()),
                                       unsigned(glb.size())) &&
           error.empty() && model.meshes.size() == 2;
}

TEST(Writers, ASoundHandMadeMeshIsWrittenUnderItsOwnNames) {
    const zelkrin::Mesh mesh = handMade();
    EXPECT_TRUE(readsAsGltf(zelkrin::gltfBytes(mesh, true)));
    const std::string obj = zelkrin::objText(mesh, "tiles.mtl");
    EXPECT_NE(obj.find("o tile\n"), std::string::npos);
    EXPECT_NE(obj.find("o flag\n"), std::string::npos);
    EXPECT_NE(zelkrin::mtlText(mesh).find("newmtl flag\n"), std::string::npos);
}

// Each fault is refused by every writer that it matters to, naming the part and the fault.
TEST(Writers, AFaultyMeshIsRefusedNamingThePartAndTheFault) {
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
        {"a normal missing",
         [](zelkrin::Mesh& m) { m.parts[0].normals.resize(9); },
         "part 0 \"tile\" has 3 normals for 4 vertices", true},
        {"indices not in threes", [](zelkrin::Mesh& m) { m.parts[0].indices.pop_back(); },
         "part 0 \"tile\" has 5 indices, not three for each triangle", true},
        {"an empty part", [](zelkrin::Mesh& m) { m.parts[1].indices.clear(); },
         "part 1 \"flag\" has no triangles", true},
        {"no name", [](zelkrin::Mesh& m) { m.parts[1].name.clear(); }, "part 1 \"\" has no name",
         true},
        {"a new line in a name", [](zelkrin::Mesh& m) { m.parts[0].name = "a\nv 1 2 3"; },
         "has a control character in its name", true},
        {"not finite", [](zelkrin::Mesh& m) { m.parts[0].positions[4] = NAN; },
         "part 0 \"tile\" has a position value that is not finite, at 4", true},
        {"a space in a name", [](zelkrin::Mesh& m) { m.parts[0].name = "my tile"; },
         "part 0 \"my tile\" has a space in its name", false},
        {"one name twice", [](zelkrin::Mesh& m) { m.parts[1].name = "tile"; },
         "part 1 \"tile\" has the name of an earlier part", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zelkrin::Mesh mesh = handMade();
        c.edit(mesh);
        std::vector<std::function<void()>> writers = {[&] { zelkrin::objText(mesh, "m.mtl"); },
                                                      [&] { zelkrin::mtlText(mesh); }};
        if (c.gltfToo) writers.push_back([&] { zelkrin::gltfBytes(mesh, false); });
        for (const auto& write : writers) {
            try {
                write();
                ADD_FAILURE() << "written";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        }
        if (!c.gltfToo) {
            EXPECT_TRUE(readsAsGltf(zelkrin::gltfBytes(mesh, true)));
        }
    }
}

// The OBJ's mtllib line ends at a space or a new line, which would lose the file's name or
// add lines of the caller's to the OBJ.
TEST(Writers, TheMaterialFileNameIsRefusedWithASpaceOrAControlCharacter) {
    for (const char* name : {"", "my tiles.mtl", "tiles.mtl\nv 0 0 0", "tab\t.mtl"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(zelkrin::objText(handMade(), name), std::invalid_argument);
    }
}

// Random edits of a real mesh: every writer either refuses the mesh or writes a file whose
// every index names a vertex; nothing else happens (the sanitizer tree runs this too).
TEST(Writers, RandomEditsOfARealMeshAreWrittenOrRefused) {
    const zelkrin::Mesh real = zelkrin::buildMesh(zelkrin::grow(1797933600u, 1), 1.0);
    std::mt19937 random(20261224);
    int refused = 0;
    int written = 0;
    for (int round = 0; round < 300; ++round) {
        zelkrin::Mesh mesh = real;
        zelkrin::Part& part = mesh.parts[random() % mesh.parts.size()];
        switch (random() % 6) {
            case 0: part.indices[random() % part.indices.size()] = std::uint32_t(random()); break;
            case 1: part.positions.resize(random() % (part.positions.size() + 4)); break;
            case 2: part.normals.resize(random() % (part.normals.size() + 4)); break;
            case 3: part.indices.resize(random() % (part.indices.size() + 4)); break;
            case 4: part.positions[random() % part.positions.size()] = float(random()); break;
            case 5: part.name = std::string(random() % 3, char(random() % 128)); break;
        }
        for (bool binary : {false, true}) {
            try {
                const std::string file = zelkrin::gltfBytes(mesh, binary);
                EXPECT_FALSE(file.empty());
                ++written;
            } catch (const std::invalid_argument&) {
                ++refused;
            }
        }
        try {
            const std::string obj = zelkrin::objText(mesh, "m.mtl");
            size_t vertices = 0;
            std::istringstream lines(obj);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("v ", 0) == 0) ++vertices;
                if (line.rfind("f ", 0) != 0) continue;
                std::istringstream corners(line.substr(2));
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
    EXPECT_GT(refused, 100);
    EXPECT_GT(written, 100);
}

}  // namespace
