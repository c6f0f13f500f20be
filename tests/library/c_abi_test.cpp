// The C interface against the C++ library it wraps: the same meshes and bytes, each
// refusal a status and a message in the C function's name, and a fuzzed run of calls with
// null, freed and out-of-range arguments that never crashes.
#include <gtest/gtest.h>
#include <zelkrin/zelkrin.h>
#include <zelkrin/zelkrin_c.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds a toadstool for one scope, so it is freed even when a failed ASSERT leaves the test early.
struct Grown {
    zelkrin_toadstool* handle = nullptr;
    // A null traits is handed on as it is and must grow the same toadstool as zelkrin_grow. EXPECT
    // is used because ASSERT returns from the function, which a constructor does not allow; after
    // a failure the test goes on with whatever handle it has.
    Grown(uint32_t seed, int generation, const char* traits = nullptr) {
        EXPECT_EQ(zelkrin_grow_with_traits(seed, generation, traits, &handle), ZELKRIN_OK)
            << zelkrin_last_error();
    }
    ~Grown() { zelkrin_toadstool_free(handle); }
};

// Does the same for a mesh. The toadstool is used only for the build and stays the caller's to
// free.
struct Built {
    zelkrin_mesh* handle = nullptr;
    Built(const zelkrin_toadstool* t, double scale, int detail, int origin) {
        EXPECT_EQ(zelkrin_build_mesh(t, scale, detail, origin, &handle), ZELKRIN_OK)
            << zelkrin_last_error();
    }
    ~Built() { zelkrin_mesh_free(handle); }
};

// The bytes a call made in *bytes, which is read only after the call.
std::string taken(int status, zelkrin_bytes* const* made) {
    EXPECT_EQ(status, ZELKRIN_OK) << zelkrin_last_error();
    // The call and &bytes are arguments of the same function, and their order of evaluation is not
    // fixed. Passing the pointer itself could copy it before the call had set it; passing its
    // address puts the read here, after both.
    zelkrin_bytes* bytes = *made;
    const char* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(zelkrin_bytes_data(bytes, &data, &size), ZELKRIN_OK);
    // Copied by size, since binary glTF and STL hold zero bytes that would end a C string early.
    // The copy must come before the free.
    std::string text(data, size);
    zelkrin_bytes_free(bytes);
    return text;
}

// Reads a part's array through the pointer the library hands out. That pointer is untyped, so the
// caller must choose the T that fits: float for positions, normals and UVs, uint32_t for indices.
template <typename T>
std::vector<T> borrowed(const zelkrin_mesh* mesh, size_t part, int array) {
    const void* data = nullptr;
    size_t count = 0;
    EXPECT_EQ(zelkrin_part_array(mesh, part, array, &data, &count), ZELKRIN_OK);
    const T* values = static_cast<const T*>(data);
    // With a count of zero the pointer is not used at all, so an empty array may come with any
    // pointer.
    return count == 0 ? std::vector<T>() : std::vector<T>(values, values + count);
}

// A buffer one element short of `count` is refused, told the count, and left as it was.
template <typename T, typename Copy>
void refusesOneShort(size_t count, Copy copy) {
    // An empty array has no shorter buffer, and count - 1 would wrap round to the largest size_t.
    if (count == 0) return;
    // The sevens are a mark: if the refused call wrote even part of the array, the comparison at
    // the end would show it.
    std::vector<T> few(count - 1, T(7));
    size_t told = 0;
    EXPECT_EQ(copy(few.data(), count - 1, &told), ZELKRIN_BUFFER_TOO_SMALL);
    EXPECT_EQ(told, count);
    EXPECT_EQ(few, std::vector<T>(count - 1, T(7)));
}

// Copies an array in the two steps a C caller takes: ask for the count with no buffer, then call
// again with room for exactly that many. The refusal of a buffer one element short is checked in
// between.
template <typename T>
std::vector<T> copied(const zelkrin_mesh* mesh, size_t part, int array) {
    size_t count = 0;
    const int asked = zelkrin_part_copy(mesh, part, array, nullptr, 0, &count);
    // A null buffer with capacity 0 is a question, not a mistake. It is answered with "too small"
    // and the count, or with OK when the array is empty and nothing is needed.
    EXPECT_EQ(asked, count == 0 ? ZELKRIN_OK : ZELKRIN_BUFFER_TOO_SMALL);
    refusesOneShort<T>(count, [&](T* buffer, size_t capacity, size_t* told) {
        return zelkrin_part_copy(mesh, part, array, buffer, capacity, told);
    });
    std::vector<T> values(count);
    // The capacity equals the count, which shows that an exact fit is enough.
    EXPECT_EQ(zelkrin_part_copy(mesh, part, array, values.data(), count, &count), ZELKRIN_OK);
    return values;
}

// Each case is grown and built twice from the same inputs, through C and through C++. First the
// parts are compared array by array, then the files written from the two meshes.
TEST(CInterface, GivesTheLibrarysMeshesAndFiles) {
    struct Case {
        uint32_t seed;
        int generation;
        const char* traits;
        double scale;
        int detail;
        int origin;
    };
    // Between them the cases reach the limits of the inputs: seeds 0 and 4294967295, generations 1
    // and 1000000, scales 1e-6 and 1000000 and detail 8, with both origins and with and without
    // traits.
    const Case cases[] = {
        {0, 1, nullptr, 1.0, 64, ZELKRIN_ORIGIN_FOOT},
        {1797933600, 3, nullptr, 0.37, 16, ZELKRIN_ORIGIN_CENTRE},
        {4294967295u, 1000000, nullptr, 1000000.0, 8, ZELKRIN_ORIGIN_FOOT},
        {42, 1, nullptr, 1e-6, 200, ZELKRIN_ORIGIN_CENTRE},
        {42, 2, R"({"capColor": "#c8102e", "spotCount": 8})", 1.0, 64, ZELKRIN_ORIGIN_FOOT},
        {7, 1, R"({"capHue": 360, "stemFoot": 1.7, "spots": [{"place": 0.25}, {}, {"size": 3}]})",
         2.5, 32, ZELKRIN_ORIGIN_CENTRE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const Grown grown(c.seed, c.generation, c.traits);
        const Built built(grown.handle, c.scale, c.detail, c.origin);
        // The C++ side turns the C arguments into its own types: null traits become an empty
        // Traits, and the origin number becomes the enum.
        const zelkrin::Mesh mesh = zelkrin::buildMesh(
            zelkrin::grow(c.seed, c.generation,
                          c.traits ? zelkrin::traitsFromJson(c.traits) : zelkrin::Traits{}),
            {c.scale, c.detail,
             c.origin == ZELKRIN_ORIGIN_FOOT ? zelkrin::Origin::foot : zelkrin::Origin::centre});
        size_t parts = 0;
        ASSERT_EQ(zelkrin_mesh_part_count(built.handle, &parts), ZELKRIN_OK);
        // This has to stop the test, because the loop below indexes the C++ parts with the count
        // the C side gave.
        ASSERT_EQ(parts, mesh.parts.size());
        for (size_t p = 0; p < parts; ++p) {
            const zelkrin::Part& part = mesh.parts[p];
            const char* name = nullptr;
            // A std::array rather than a plain one, so that it compares by value with the part's
            // colour.
            std::array<float, 3> colour{};
            EXPECT_EQ(zelkrin_part_name(built.handle, p, &name), ZELKRIN_OK);
            EXPECT_EQ(zelkrin_part_color(built.handle, p, colour.data()), ZELKRIN_OK);
            EXPECT_EQ(std::string(name), part.name);
            EXPECT_EQ(colour, part.color);
            // Positions are read in place, normals and indices are copied out, and UVs go both
            // ways, so both routes are held to the same C++ arrays.
            EXPECT_EQ(borrowed<float>(built.handle, p, ZELKRIN_POSITIONS), part.positions);
            EXPECT_EQ(copied<float>(built.handle, p, ZELKRIN_NORMALS), part.normals);
            EXPECT_EQ(borrowed<float>(built.handle, p, ZELKRIN_UVS), part.uvs);
            EXPECT_EQ(copied<float>(built.handle, p, ZELKRIN_UVS), part.uvs);
            EXPECT_EQ(copied<uint32_t>(built.handle, p, ZELKRIN_INDICES), part.indices);
            // Equal positions, and only they, share a number, numbered as they first come.
            std::vector<uint32_t> numbers(part.positions.size() / 3);
            // There is one number per vertex, which is three floats, hence the division by 3
            // above.
            refusesOneShort<uint32_t>(
                numbers.size(), [&](uint32_t* buffer, size_t capacity, size_t* told) {
                    return zelkrin_part_position_numbers(built.handle, p, buffer, capacity, told);
                });
            size_t count = 0;
            ASSERT_EQ(zelkrin_part_position_numbers(built.handle, p, numbers.data(), numbers.size(),
                                                    &count),
                      ZELKRIN_OK);
            // Works out the expected numbers independently. Positions A, B, A, C must give 0, 1,
            // 0, 2.
            std::map<std::array<float, 3>, uint32_t> numberOf;
            for (size_t v = 0; v < numbers.size(); ++v) {
                const std::array<float, 3> at = {part.positions[3 * v], part.positions[3 * v + 1],
                                                 part.positions[3 * v + 2]};
                // The size is taken before the insertion, so a new position gets the next free
                // number. A known one leaves the map unchanged and returns the entry with its
                // first number. The map's ordering treats 0.0 and -0.0 as equal.
                const auto [known, added] = numberOf.emplace(at, uint32_t(numberOf.size()));
                EXPECT_EQ(numbers[v], known->second) << v;
            }
        }
        // One variable serves every file below, since taken() frees what it holds before the next
        // call sets it again.
        zelkrin_bytes* bytes = nullptr;
        // Compared whole, not printed: a file is too long for a message.
        EXPECT_TRUE(taken(zelkrin_gltf(built.handle, 1, 1, &bytes), &bytes) ==
                    zelkrin::gltfBytes(mesh, zelkrin::GltfOptions{true, true}));
        EXPECT_TRUE(taken(zelkrin_gltf(built.handle, 0, 0, &bytes), &bytes) ==
                    zelkrin::gltfBytes(mesh, zelkrin::GltfOptions{false, false}));
        EXPECT_TRUE(taken(zelkrin_obj(built.handle, "t.mtl", &bytes), &bytes) ==
                    zelkrin::objText(mesh, "t.mtl"));
        EXPECT_TRUE(taken(zelkrin_mtl(built.handle, &bytes), &bytes) == zelkrin::mtlText(mesh));
        EXPECT_TRUE(taken(zelkrin_stl(built.handle, 1, &bytes), &bytes) == zelkrin::stlBytes(mesh));
        // The flag 0 stands for the round base, while the 1 above must match what stlBytes does by
        // default.
        EXPECT_TRUE(taken(zelkrin_stl(built.handle, 0, &bytes), &bytes) ==
                    zelkrin::stlBytes(mesh, zelkrin::Base::round));
    }
    const char* traits = R"({"spotCount": 0, "capValue": 0.4})";
    const Grown grown(5, 1, traits);
    const zelkrin::Toadstool cpp = zelkrin::grow(5, 1, zelkrin::traitsFromJson(traits));
    // Levels of detail are made from the toadstool and not from a mesh, as each detail needs a
    // mesh of its own. C passes the number of details separately. The C++ call names no origin, so
    // its result must match the foot.
    const int details[] = {64, 16};
    zelkrin_bytes* bytes = nullptr;
    EXPECT_TRUE(
        taken(zelkrin_gltf_lods(grown.handle, details, 2, 2.0, ZELKRIN_ORIGIN_FOOT, 1, 1, &bytes),
              &bytes) == zelkrin::gltfLodBytes(cpp, {64, 16}, 2.0, {true, true}));
    float colour[3];
    EXPECT_EQ(zelkrin_cap_color(grown.handle, colour), ZELKRIN_OK);
    // Compares the colours bit for bit. The temporary that capColor() may return lives to the end
    // of this expression, so its data can still be read.
    EXPECT_EQ(std::memcmp(colour, cpp.capColor().data(), sizeof colour), 0);
    EXPECT_STREQ(zelkrin_version(), zelkrin::version());
}

// Runs a table of calls that must each fail, and checks the status, the start of the message and
// that no output was set. The handles, output slots and arrays below are shared by all the cases.
TEST(CInterface, RefusesWithAStatusAndAMessageInItsOwnNames) {
    const Grown grown(7, 1);
    const Built built(grown.handle, 1.0, 16, ZELKRIN_ORIGIN_FOOT);
    // Made and freed first, to serve as a dead handle in the cases.
    zelkrin_toadstool* freed = nullptr;
    ASSERT_EQ(zelkrin_grow(8, 1, &freed), ZELKRIN_OK);
    zelkrin_toadstool_free(freed);
    zelkrin_toadstool_free(freed);  // a second free is ignored
    zelkrin_toadstool* toadstool = nullptr;
    zelkrin_mesh* mesh = nullptr;
    zelkrin_bytes* bytes = nullptr;
    const void* data = nullptr;
    const char* name = nullptr;
    size_t count = 0;
    // Passed to a colour call and to a copy, both refused, so the sevens must still be there at
    // the end.
    float floats[4] = {7, 7, 7, 7};
    const int oneDetail[] = {64};
    // In range and falling at each step, so only the number of details can be the reason for
    // refusal.
    const int nineDetails[] = {512, 256, 128, 64, 32, 24, 16, 12, 8};
    // A live mesh under the toadstool's type: the handle exists, so only its kind can get it
    // refused.
    const auto* wrongKind = reinterpret_cast<const zelkrin_toadstool*>(built.handle);
    const zelkrin_toadstool* t = grown.handle;
    const zelkrin_mesh* m = built.handle;
    // The calls are held as functions so that they run inside the loop, one at a time, each
    // directly before its message is read.
    struct Case {
        std::function<int()> call;
        int status;
        const char* message;  // how the message starts
    };
    // A null buffer with a capacity above zero is an invalid argument, unlike the null buffer with
    // capacity 0 by which copied() asks for the count. In the case with the huge number of
    // details, 1 << 40 is the 1099511627776 its message must repeat.
    const Case cases[] = {
        {[&] { return zelkrin_grow(1, 0, &toadstool); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_grow: the generation must be from 1 to 1000000, not 0"},
        {[&] { return zelkrin_grow(1, 1, nullptr); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_grow: out is null"},
        {[&] { return zelkrin_build_mesh(freed, 1.0, 64, 0, &mesh); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_build_mesh: toadstool is not a live handle (freed, or of another kind)"},
        {[&] { return zelkrin_cap_color(wrongKind, floats); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_cap_color: toadstool is not a live handle"},
        {[&] { return zelkrin_build_mesh(nullptr, 1.0, 64, 0, &mesh); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_build_mesh: toadstool is null"},
        {[&] { return zelkrin_build_mesh(t, 1.0, 513, 0, &mesh); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_build_mesh: the detail must be from 8 to 512, not 513"},
        {[&] { return zelkrin_build_mesh(t, 0.0, 64, 0, &mesh); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_build_mesh: the scale must be from 0.000001 to 1000000, not 0"},
        {[&] { return zelkrin_build_mesh(t, 1.0, 64, 2, &mesh); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_build_mesh: the origin must be ZELKRIN_ORIGIN_FOOT (0) or"},
        {[&] { return zelkrin_part_name(m, 3, &name); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_part_name: the part must be below 3, not 3"},
        {[&] { return zelkrin_part_array(m, 0, 4, &data, &count); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_part_array: the array must be ZELKRIN_POSITIONS (0)"},
        {[&] { return zelkrin_part_copy(m, 0, ZELKRIN_POSITIONS, floats, 4, &count); },
         ZELKRIN_BUFFER_TOO_SMALL, "zelkrin_part_copy: the buffer holds 4 elements, and the array"},
        {[&] { return zelkrin_part_copy(m, 0, ZELKRIN_POSITIONS, nullptr, 1u << 30, &count); },
         ZELKRIN_INVALID_ARGUMENT, "zelkrin_part_copy: buffer is null"},
        {[&] {
             // Left unset, as the call is to be refused for its size before it touches the buffer.
             uint32_t few[2];
             return zelkrin_part_position_numbers(m, 0, few, 2, &count);
         },
         ZELKRIN_BUFFER_TOO_SMALL, "zelkrin_part_position_numbers: the buffer holds 2 elements"},
        {[&] { return zelkrin_obj(m, "a b.mtl", &bytes); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_obj: "},
        {[&] { return zelkrin_obj(m, nullptr, &bytes); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_obj: mtl_name is null"},
        {[&] { return zelkrin_gltf_lods(t, oneDetail, 1, 1.0, 0, 1, 0, &bytes); },
         ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_gltf_lods: levels of detail need two to 8 details, finest first, not 1"},
        {[&] { return zelkrin_gltf_lods(t, nineDetails, 9, 1.0, 0, 1, 0, &bytes); },
         ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_gltf_lods: levels of detail need two to 8 details, finest first, not 9"},
        // Refused before the details are read, which would run past the array.
        {[&] { return zelkrin_gltf_lods(t, oneDetail, size_t(1) << 40, 1.0, 0, 1, 0, &bytes); },
         ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_gltf_lods: levels of detail need two to 8 details, "
         "finest first, not 1099511627776"},
        {[&] { return zelkrin_gltf_lods(t, nullptr, 2, 1.0, 0, 1, 0, &bytes); },
         ZELKRIN_INVALID_ARGUMENT, "zelkrin_gltf_lods: details is null"},
        {[&] { return zelkrin_bytes_data(nullptr, &name, &count); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_bytes_data: bytes is null"},
        {[&] { return zelkrin_grow_with_traits(1, 1, R"({"capWidth": 12})", &toadstool); },
         ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_grow_with_traits: capWidth must be from 7 to 10.5, not 12"},
        {[&] { return zelkrin_grow_with_traits(1, 1, R"({"capColour": 1})", &toadstool); },
         ZELKRIN_INVALID_ARGUMENT, "zelkrin_grow_with_traits: unknown trait capColour"},
        {[&] { return zelkrin_grow_with_traits(1, 1, "[", &toadstool); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_grow_with_traits: the traits must be a JSON object"},
        {[&] { return zelkrin_traits(freed, &bytes); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_traits: toadstool is not a live handle"},
        {[&] { return zelkrin_presets(nullptr); }, ZELKRIN_INVALID_ARGUMENT,
         "zelkrin_presets: out is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.call(), c.status);
        // Read directly after the call and copied, so that no later call can change the text under
        // test.
        const std::string message = zelkrin_last_error();
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the expected text.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        // A C caller knows only the zelkrin_ functions, so no C++ name may show through in a
        // message.
        EXPECT_EQ(message.find("zelkrin::"), std::string::npos) << message;
        EXPECT_EQ(message.find("std::"), std::string::npos) << message;
    }
    // Nothing is handed out, and a short buffer is left as it was.
    EXPECT_EQ(toadstool, nullptr);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(floats[0], 7);
    // The count began at 0. A value above 4 shows that a call refused for a short buffer still
    // told how many elements it needed, and that no later refusal set it back.
    EXPECT_GT(count, 4u);
}

// The header takes UTF-8 text, and files and messages hold it: text that is not UTF-8 is
// refused, naming its first bad byte, and any that is is taken.
TEST(CInterface, TextThatIsNotUtf8IsRefusedNamingItsFirstBadByte) {
    const Grown grown(7, 1);
    const Built built(grown.handle, 1.0, 8, ZELKRIN_ORIGIN_FOOT);
    // Positions count from 0 and point at the start of the bad sequence, not at the byte where it
    // breaks: "x.mtl" fills 0 to 4, so the sequence cut short is reported at 5. When adding a
    // name, mind that a \x escape takes in every hex digit after it, so the next character must
    // not be one.
    const struct {
        const char* name;
        const char* refusal;  // the message's end, or null where the name is taken
    } cases[] = {
        {"pilz-\xc3\xa9.mtl", nullptr},              // two bytes
        {"\xe2\x82\xac.mtl", nullptr},               // three
        {"\xf0\x9f\x8d\x84.mtl", nullptr},           // four, U+1F344
        {"t\xff.mtl", "byte 0xff at 1"},             // never in UTF-8
        {"ab\x80.mtl", "byte 0x80 at 2"},            // a continuation with no lead
        {"\xc0\xae.mtl", "byte 0xc0 at 0"},          // an overlong "."
        {"\xe0\x80\xae.mtl", "byte 0xe0 at 0"},      // an overlong "." in three
        {"\xed\xa0\x80.mtl", "byte 0xed at 0"},      // a surrogate
        {"\xf4\x90\x80\x80.mtl", "byte 0xf4 at 0"},  // past U+10FFFF
        {"x.mtl\xe2\x82", "byte 0xe2 at 5"},         // cut short at the end
        {"\xc3(.mtl", "byte 0xc3 at 0"},             // a lead without its continuation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zelkrin_bytes* bytes = nullptr;
        const int status = zelkrin_obj(built.handle, c.name, &bytes);
        if (!c.refusal) {
            EXPECT_EQ(status, ZELKRIN_OK) << zelkrin_last_error();
            // An accepted name must stand in the mtllib line byte for byte, with nothing escaped
            // or replaced.
            EXPECT_NE(taken(status, &bytes).find(std::string("mtllib ") + c.name + "\n"),
                      std::string::npos);
            // taken() has already freed the bytes, and a refused name leaves none to free.
            continue;
        }
        EXPECT_EQ(status, ZELKRIN_INVALID_ARGUMENT);
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(std::string(zelkrin_last_error()),
                  std::string("zelkrin_obj: mtl_name is not UTF-8: ") + c.refusal);
    }
    zelkrin_toadstool* toadstool = nullptr;
    // The bad byte comes after 14 others: the brace, the ten characters of the quoted name, the
    // colon, the space and the opening quote. The message is about the encoding, so the text is
    // checked before it is judged as JSON.
    EXPECT_EQ(zelkrin_grow_with_traits(1, 1, "{\"capColor\": \"\xff\"}", &toadstool),
              ZELKRIN_INVALID_ARGUMENT);
    EXPECT_STREQ(zelkrin_last_error(),
                 "zelkrin_grow_with_traits: traits_json is not UTF-8: byte 0xff at 14");
    EXPECT_EQ(toadstool, nullptr);
}

// Grows with the same JSON through both interfaces and compares the traits read back and the model
// built from them. The ranges and presets, which C hands out as JSON text, are then checked
// against known values and the C++ functions.
TEST(CInterface, GrowsWithTraitsAsTheLibraryDoesAndGivesRangesAndPresets) {
    const char* set = R"({"capColor": "#c8102e", "spotCount": 7, "stemSwell": 1.3})";
    zelkrin_toadstool* grown = nullptr;
    ASSERT_EQ(zelkrin_grow_with_traits(42, 2, set, &grown), ZELKRIN_OK) << zelkrin_last_error();
    const zelkrin::Toadstool cpp = zelkrin::grow(42, 2, zelkrin::traitsFromJson(set));
    zelkrin_bytes* made = nullptr;
    const std::string all = taken(zelkrin_traits(grown, &made), &made);
    EXPECT_EQ(all, zelkrin::traitsJson(zelkrin::traitsOf(cpp)));
    // This mesh is freed when the test ends, after the toadstool it was built from, so a mesh must
    // not need its toadstool to stay alive.
    const Built built(grown, 1.0, 32, ZELKRIN_ORIGIN_FOOT);
    EXPECT_EQ(taken(zelkrin_obj(built.handle, "t.mtl", &made), &made),
              zelkrin::objText(zelkrin::buildMesh(cpp, {1.0, 32}), "t.mtl"));
    zelkrin_toadstool_free(grown);

    zelkrin_toadstool* none = nullptr;
    ASSERT_EQ(zelkrin_grow_with_traits(42, 2, nullptr, &none), ZELKRIN_OK);
    const Grown plain(42, 2);
    // Both sides can use the same variable, because since C++17 one argument is finished before
    // the other begins: each taken() has copied and freed its bytes by then.
    EXPECT_EQ(taken(zelkrin_traits(none, &made), &made),
              taken(zelkrin_traits(plain.handle, &made), &made));
    zelkrin_toadstool_free(none);

    const auto ranges = nlohmann::json::parse(taken(zelkrin_trait_ranges(&made), &made));
    // A range is a pair of lowest and highest value. Numbers in the JSON library compare by value,
    // so 7 and 7.0 count as equal.
    EXPECT_EQ(ranges["capWidth"], nlohmann::json::parse("[7, 10.5]"));
    EXPECT_EQ(ranges["capHue"], nlohmann::json::parse("[0, 360]"));
    EXPECT_EQ(ranges["spotCount"], nlohmann::json::parse("[0, 12]"));
    EXPECT_EQ(ranges["spots"]["size"], nlohmann::json::parse("[0.5, 3]"));
    // Counts the top-level names, with spots as one of them, so adding or removing a trait means
    // changing this number.
    EXPECT_EQ(ranges.size(), 15u);
    const auto presets = nlohmann::json::parse(taken(zelkrin_presets(&made), &made));
    EXPECT_EQ(presets.size(), zelkrin::presetNames().size());
    for (const std::string& name : zelkrin::presetNames()) {
        // A preset must survive the trip through text: written as JSON by the C side and read back
        // by the C++ parser, it gives the same traits.
        EXPECT_EQ(zelkrin::traitsFromJson(presets[name].dump()), zelkrin::presetTraits(name));
    }
}

// The allocator gives a freed value's address to the next one at once. A freed handle must
// still be refused, whatever was made since, and freeing it again must leave the others be.
TEST(CInterface, AFreedHandleIsRefusedForEverAndFreeingItAgainTouchesNoOther) {
    const Grown grown(3, 1);
    // Kept alive for the whole test, because the bytes kind below makes its files from it.
    zelkrin_mesh* mesh = nullptr;
    ASSERT_EQ(zelkrin_build_mesh(grown.handle, 1.0, 8, ZELKRIN_ORIGIN_FOOT, &mesh), ZELKRIN_OK);
    // Hides the three handle types behind void*, so that one loop can test them all. Each function
    // casts back to the type its make() started from.
    struct Kind {
        const char* name;
        std::function<void*()> make;
        std::function<int(void*)> read;  // a call that reads the handle
        std::function<void(void*)> free;
    };
    const Kind kinds[] = {
        {"toadstool",
         [] {
             zelkrin_toadstool* t = nullptr;
             EXPECT_EQ(zelkrin_grow(9, 1, &t), ZELKRIN_OK);
             return static_cast<void*>(t);
         },
         [](void* t) {
             float colour[3];
             return zelkrin_cap_color(static_cast<zelkrin_toadstool*>(t), colour);
         },
         [](void* t) { zelkrin_toadstool_free(static_cast<zelkrin_toadstool*>(t)); }},
        {"mesh",
         [&] {
             zelkrin_mesh* m = nullptr;
             EXPECT_EQ(zelkrin_build_mesh(grown.handle, 1.0, 8, ZELKRIN_ORIGIN_FOOT, &m),
                       ZELKRIN_OK);
             return static_cast<void*>(m);
         },
         [](void* m) {
             size_t count = 0;
             return zelkrin_mesh_part_count(static_cast<zelkrin_mesh*>(m), &count);
         },
         [](void* m) { zelkrin_mesh_free(static_cast<zelkrin_mesh*>(m)); }},
        {"bytes",
         [&] {
             zelkrin_bytes* b = nullptr;
             EXPECT_EQ(zelkrin_mtl(mesh, &b), ZELKRIN_OK);
             return static_cast<void*>(b);
         },
         [](void* b) {
             const char* data = nullptr;
             size_t size = 0;
             return zelkrin_bytes_data(static_cast<zelkrin_bytes*>(b), &data, &size);
         },
         [](void* b) { zelkrin_bytes_free(static_cast<zelkrin_bytes*>(b)); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Holds every handle of this kind ever given out, including the freed ones, so that a
        // repeat is noticed.
        std::set<void*> given;
        void* freed = kind.make();
        given.insert(freed);
        kind.free(freed);
        for (int round = 0; round < 200; ++round) {
            // Made while the last handle has only just been freed, the moment when an allocator is
            // most likely to return the same address.
            void* live = kind.make();
            // insert reports false when the value was there already, which means that an old
            // handle has come back to life.
            EXPECT_TRUE(given.insert(live).second) << "handed out twice: " << live;
            EXPECT_EQ(kind.read(freed), ZELKRIN_INVALID_ARGUMENT);
            // If the freed handle shared its value with the live one, this would free the live
            // one, and the read that follows would be refused.
            kind.free(freed);
            EXPECT_EQ(kind.read(live), ZELKRIN_OK) << zelkrin_last_error();
            // The live handle becomes the next dead one, so each round tests a newly freed handle
            // and leaves none of this kind alive.
            freed = live;
            kind.free(freed);
        }
    }
    zelkrin_mesh_free(mesh);
}

// Handles made, read and freed on several threads at once (the ThreadSanitizer tree runs
// this): every handle is new, each thread reads its own, and one freed on any thread is
// refused on every other.
TEST(CInterfaceThreads, HandlesMadeAndFreedOnManyThreadsAreNeverConfused) {
    constexpr int threads = 6;
    constexpr int rounds = 60;
    std::mutex mutex;
    std::vector<zelkrin_toadstool*> freed;
    // Each thread writes only to its own element of made and faults, so these need no lock. The
    // list of freed handles is shared and does.
    std::vector<std::vector<void*>> made(threads);
    std::vector<int> faults(threads, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
        // w is copied, because the loop goes on changing it while the thread runs. The rest is
        // captured by reference and outlives the threads, which are joined below.
        workers.emplace_back([&, w] {
            for (int round = 0; round < rounds; ++round) {
                zelkrin_toadstool* t = nullptr;
                zelkrin_mesh* m = nullptr;
                zelkrin_bytes* b = nullptr;
                // No two rounds share a seed: thread 0 uses 0 to 59, thread 1 uses 60 to 119, and
                // so on. A thread that read another's toadstool would therefore be likely to see a
                // different colour.
                const uint32_t seed = uint32_t(w * rounds + round);
                // A comparison adds 1 when it fails and 0 when it holds, so the thread only counts
                // and the main thread reports.
                faults[w] += zelkrin_grow(seed, 1, &t) != ZELKRIN_OK;
                faults[w] += zelkrin_build_mesh(t, 1.0, 8, ZELKRIN_ORIGIN_FOOT, &m) != ZELKRIN_OK;
                faults[w] += zelkrin_mtl(m, &b) != ZELKRIN_OK;
                // Noted before anything is freed, with all three kinds together, since no value
                // may be repeated across kinds either.
                made[w].insert(made[w].end(), {t, m, b});
                float colour[3];
                faults[w] += zelkrin_cap_color(t, colour) != ZELKRIN_OK;
                faults[w] += std::memcmp(colour, zelkrin::grow(seed, 1).capColor().data(),
                                         sizeof colour) != 0;
                zelkrin_toadstool* other = nullptr;
                {
                    // Held only while the pointer is picked. The calls on it run outside the lock,
                    // so that they overlap with what the other threads are doing.
                    std::lock_guard<std::mutex> lock(mutex);
                    if (!freed.empty()) other = freed[size_t(round) % freed.size()];
                }
                if (other) {
                    // Handles enter the list only after they are freed, so this one must be
                    // refused, whichever thread made it. Freeing it once more must not harm a
                    // handle that another thread is using.
                    faults[w] += zelkrin_cap_color(other, colour) != ZELKRIN_INVALID_ARGUMENT;
                    zelkrin_toadstool_free(other);
                }
                zelkrin_bytes_free(b);
                zelkrin_mesh_free(m);
                zelkrin_toadstool_free(t);
                std::lock_guard<std::mutex> lock(mutex);
                // Must come after the free: a handle listed earlier could be picked while it was
                // still alive, and its successful read would count as a fault.
                freed.push_back(t);
            }
        });
    }
    // All threads must end before made and faults are read, which from here on happens without a
    // lock.
    for (std::thread& worker : workers) worker.join();
    std::set<void*> all;
    for (int w = 0; w < threads; ++w) {
        EXPECT_EQ(faults[w], 0) << "thread " << w;
        all.insert(made[w].begin(), made[w].end());
    }
    // A set keeps one of each value, so a handle given out twice would bring the total below 3 x 6
    // x 60 = 1080.
    EXPECT_EQ(all.size(), size_t(3 * threads * rounds));
}

// Random calls with random arguments: live, freed, foreign and null handles, values in
// and out of range, buffers short and long. Each call returns a status; under the
// sanitizers none reads memory it should not.
TEST(CInterface, AFuzzedRunOfCallsReturnsAStatusForEach) {
    // A fixed seed makes each run repeat the same draws, so a failure can be found again.
    std::mt19937 random(20261226);
    // Gives a number from 0 to n - 1; n must be above 0. The remainder is used because the
    // standard's distributions may differ from one library to another, while the generator itself
    // does not.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Each list starts with a null handle, so null is among the values tried and a pick from an
    // empty list cannot happen.
    std::vector<zelkrin_toadstool*> toadstools{nullptr};
    std::vector<zelkrin_mesh*> meshes{nullptr};
    std::vector<zelkrin_bytes*> files{nullptr};
    std::vector<float> buffer(1 << 16);
    int ok = 0;
    for (int step = 0; step < 3000; ++step) {
        zelkrin_toadstool* t = toadstools[pick(int(toadstools.size()))];
        zelkrin_mesh* m = meshes[pick(int(meshes.size()))];
        zelkrin_bytes* b = files[pick(int(files.size()))];
        const size_t part = size_t(pick(5));
        // Runs from -1 to 4, one step past either end of the four arrays.
        const int array = pick(6) - 1;
        // The free functions return nothing, so a step that frees keeps this value and counts as
        // OK.
        int status = ZELKRIN_OK;
        switch (pick(10)) {
            case 0: {
                zelkrin_toadstool* grown = nullptr;
                const char* traits[] = {nullptr,
                                        "{}",
                                        R"({"spotCount": 12})",
                                        R"({"capWidth": 99})",
                                        "{\"",
                                        R"({"spots": [{"size": 3}]})"};
                const uint32_t seed = uint32_t(random());
                // One time in four this is -1, 0 or 1, which is mostly out of range; otherwise it
                // is from 1 to 9.
                const int generation = pick(4) == 0 ? pick(3) - 1 : 1 + pick(9);
                zelkrin_toadstool** out = pick(8) == 0 ? nullptr : &grown;
                status = pick(2) ? zelkrin_grow(seed, generation, out)
                                 : zelkrin_grow_with_traits(seed, generation, traits[pick(6)], out);
                // Looks at the handle and not the status. It stays null after a refusal or when
                // the call was given no place to put it.
                if (grown) toadstools.push_back(grown);
                break;
            }
            case 1: {
                zelkrin_mesh* built = nullptr;
                // The first and last details lie outside 8 to 512. In the call below, the scale of
                // -1 and the origin 2 are out of range too.
                const int details[] = {4, 8, 16, 24, 513};
                status = zelkrin_build_mesh(t, pick(6) == 0 ? -1.0 : 0.5, details[pick(5)], pick(3),
                                            &built);
                if (built) meshes.push_back(built);
                break;
            }
            case 2: {
                const void* data = nullptr;
                size_t count = 0;
                status = zelkrin_part_array(m, part, array, pick(8) ? &data : nullptr, &count);
                if (status == ZELKRIN_OK && count > 0) {
                    // Reads the last element the count promises, so a count too large is caught by
                    // the sanitizers; volatile keeps the compiler from dropping the read. If a
                    // call without a place for the pointer returned OK, this would read through
                    // null. Indices pass through here as floats too, and only the access matters.
                    volatile float first = static_cast<const float*>(data)[count - 1];
                    (void)first;
                }
                break;
            }
            case 3: {
                size_t count = 0;
                // At most 65535, which is below the buffer's 65536 elements, so the capacity
                // stated is never more than there is. Floats and 32-bit indices are the same size,
                // so one buffer serves both.
                const size_t capacity = size_t(pick(int(buffer.size())));
                status = pick(4)
                             ? zelkrin_part_copy(m, part, array, pick(8) ? buffer.data() : nullptr,
                                                 capacity, &count)
                             : zelkrin_part_position_numbers(
                                   m, part,
                                   pick(8) ? reinterpret_cast<uint32_t*>(buffer.data()) : nullptr,
                                   capacity, &count);
                break;
            }
            case 4: {
                zelkrin_bytes* made = nullptr;
                switch (pick(4)) {
                    case 0:
                        status = zelkrin_gltf(m, pick(2), 0, &made);
                        break;
                    case 1:
                        status = zelkrin_obj(m, pick(3) ? "t.mtl" : nullptr, &made);
                        break;
                    case 2:
                        status = zelkrin_stl(m, pick(2), &made);
                        break;
                    default:
                        status = zelkrin_mtl(m, &made);
                }
                if (made) files.push_back(made);
                break;
            }
            case 5: {
                const char* data = nullptr;
                size_t size = 0;
                status = zelkrin_bytes_data(b, &data, &size);
                if (status == ZELKRIN_OK && size > 0) {
                    // Touches the last byte for the same reason as the array read above: a size
                    // too large would show up here.
                    volatile char last = data[size - 1];
                    (void)last;
                }
                break;
            }
            case 6: {
                float colour[3];
                const char* name = nullptr;
                zelkrin_bytes* made = nullptr;
                switch (pick(3)) {
                    case 0:
                        status = zelkrin_cap_color(t, colour);
                        break;
                    case 1:
                        status = zelkrin_part_name(m, part, &name);
                        break;
                    default:
                        status = zelkrin_traits(t, pick(8) ? &made : nullptr);
                }
                if (made) files.push_back(made);
                break;
            }
            // Frees leave the handle in the list: later calls must refuse it.
            case 7:
                zelkrin_toadstool_free(t);
                break;
            case 8:
                zelkrin_mesh_free(m);
                break;
            default:
                zelkrin_bytes_free(b);
        }
        EXPECT_TRUE(status == ZELKRIN_OK || status == ZELKRIN_INVALID_ARGUMENT ||
                    status == ZELKRIN_BUFFER_TOO_SMALL)
            << status << ": " << zelkrin_last_error();
        ok += status == ZELKRIN_OK;
    }
    EXPECT_GT(ok, 300);
    // Many of these were freed during the run. Since a second free is ignored, the lists need no
    // record of which ones are still alive.
    for (zelkrin_toadstool* t : toadstools) zelkrin_toadstool_free(t);
    for (zelkrin_mesh* m : meshes) zelkrin_mesh_free(m);
    for (zelkrin_bytes* b : files) zelkrin_bytes_free(b);
}

}  // namespace
