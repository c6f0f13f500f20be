// The C interface: handles, numbers that name the C++ library's values, and its exceptions
// turned into statuses and messages in the C functions' own names. Nothing is thrown past
// here.
#include <zelkrin/zelkrin.h>
#include <zelkrin/zelkrin_c.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "mesh/file_mesh.h"
#include "mesh/key_index.h"
#include "model/traits_json.h"

namespace {

// What each kind of handle holds.
template <typename Handle>
struct Held;
template <>
struct Held<zelkrin_toadstool> {
    using Value = zelkrin::Toadstool;
};
template <>
struct Held<zelkrin_mesh> {
    using Value = zelkrin::Mesh;
};
template <>
struct Held<zelkrin_bytes> {
    using Value = std::string;
};

// Handles are numbers, not addresses: each is one more than the last handed out, of any
// kind, so none is handed out twice. An address is given again as soon as it is freed, and
// would make a freed handle another's; a number stays refused for ever once freed. The
// number goes out as a pointer, which is what the header's types and every binding take.
std::uintptr_t newHandleNumber() {
    static std::atomic<std::uint64_t> last{0};
    const std::uint64_t number = ++last;
    // Reached only where a pointer is narrower than the count, once every number is spent.
    if (number > UINTPTR_MAX) throw std::bad_alloc();
    return std::uintptr_t(number);
}

// A handle's value. Its type, and the table's hasher, are this file's own, so that what the
// standard library instantiates for them stays out of the library's exported names.
template <typename Value>
struct Kept {
    Value value;
};
struct NumberHash {
    size_t operator()(std::uintptr_t number) const noexcept { return size_t(number); }
};

// The live handles of one kind, by number, each sharing its value with the calls that read
// it: a free on another thread ends the value only when the last such call returns.
template <typename Handle>
class LiveHandles {
public:
    using Value = Kept<typename Held<Handle>::Value>;

    static LiveHandles& all() {
        static LiveHandles handles;
        return handles;
    }
    Handle* add(typename Held<Handle>::Value value) {
        auto held = std::make_shared<const Value>(Value{std::move(value)});
        const std::uintptr_t number = newHandleNumber();
        std::lock_guard<std::mutex> lock(mutex_);
        live_.emplace(number, std::move(held));
        return reinterpret_cast<Handle*>(number);
    }
    // Null where the handle is not alive.
    std::shared_ptr<const Value> find(const Handle* handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = live_.find(reinterpret_cast<std::uintptr_t>(handle));
        return found == live_.end() ? nullptr : found->second;
    }
    // Nothing where the handle is not alive.
    void remove(const Handle* handle) noexcept {
        std::shared_ptr<const Value> gone;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = live_.find(reinterpret_cast<std::uintptr_t>(handle));
            if (found == live_.end()) return;
            gone = std::move(found->second);
            live_.erase(found);
        }
        // The value, perhaps a mesh of many megabytes, is let go outside the lock.
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::uintptr_t, std::shared_ptr<const Value>, NumberHash> live_;
};

// One message for each thread, so a failure on one thread leaves another's message as it was. A
// call that succeeds does not clear it; it tells something only after a failing status.
thread_local std::string lastError;

// A failure of the C function `function`, said in its name.
struct Refusal {
    int status;
    // Already complete with the function's name, so guarded() stores it as it stands, whereas it
    // puts the name before an exception's text.
    std::string message;
};

// Builds the refusal and leaves the throw to the caller, so that the end of a checking function is
// visibly a throw and needs no return value.
Refusal refused(const char* function, const std::string& why) {
    return {ZELKRIN_INVALID_ARGUMENT, std::string(function) + ": " + why};
}

// The C++ library's message without the C++ function that it names first.
std::string withoutCppName(const std::string& message) {
    // rfind from position 0 tests the prefix alone. For "zelkrin::f: too big" the search for a
    // colon and a space passes over the "::" and stops after "f", leaving "too big"; guarded()
    // then puts the C function's name in front.
    if (message.rfind("zelkrin::", 0) != 0) return message;
    const size_t colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

// Runs a call's body: its status, with this thread's message set where it fails.
template <typename Body>
int guarded(const char* function, Body&& body) noexcept {
    // The handlers are tried in order, so invalid_argument and bad_alloc must stand before their
    // base, std::exception. Storing a message can itself run out of memory, and an exception
    // leaving this noexcept function would end the program; the inner try blocks swallow it, and
    // the status is still returned, with whatever message was there before.
    try {
        body();
        return ZELKRIN_OK;
    } catch (const Refusal& r) {
        try {
            lastError = r.message;
        } catch (...) {
        }
        return r.status;
    } catch (const std::invalid_argument& e) {
        try {
            lastError = std::string(function) + ": " + withoutCppName(e.what());
        } catch (...) {
        }
        return ZELKRIN_INVALID_ARGUMENT;
    } catch (const std::bad_alloc&) {
        try {
            lastError = std::string(function) + ": out of memory";
        } catch (...) {
        }
        return ZELKRIN_OUT_OF_MEMORY;
    } catch (const std::exception& e) {
        try {
            lastError = std::string(function) + ": " + e.what();
        } catch (...) {
        }
        return ZELKRIN_INTERNAL_ERROR;
    } catch (...) {
        return ZELKRIN_INTERNAL_ERROR;
    }
}

// The bytes of the UTF-8 sequence that `lead` starts, or 0 where no sequence starts so: a
// continuation byte, the lead of an overlong pair, or one past U+10FFFF.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;
}

// Where the text first breaks UTF-8 (a stray, overlong or missing continuation byte, a
// surrogate or a code point past U+10FFFF), or npos where it is UTF-8.
size_t firstNonUtf8(const std::string& text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(byte(i));
        if (length == 0 || i + length > text.size()) return i;
        std::uint32_t code = length == 1 ? byte(i) : byte(i) & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return i;
            code = code << 6 | (byte(i + k) & 0x3Fu);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return i;
        }
        i += length;
    }
    return std::string::npos;
}

// A caller's text, which the header promises is UTF-8: refused where it is not, naming the
// first byte that breaks it, since files and messages are UTF-8.
std::string utf8Text(const char* function, const char* text, const char* what) {
    std::string copy = text;
    const size_t at = firstNonUtf8(copy);
    if (at != std::string::npos) {
        const char* digits = "0123456789abcdef";
        const unsigned char bad = static_cast<unsigned char>(copy[at]);
        throw refused(function, std::string(what) + " is not UTF-8: byte 0x" + digits[bad >> 4] +
                                    digits[bad & 15] + " at " + std::to_string(at));
    }
    return copy;
}

// The value of a live handle, held for the call that reads it.
template <typename Handle>
std::shared_ptr<const typename LiveHandles<Handle>::Value> checked(const char* function,
                                                                   const Handle* handle,
                                                                   const char* what) {
    if (handle == nullptr) throw refused(function, std::string(what) + " is null");
    auto value = LiveHandles<Handle>::all().find(handle);
    if (!value) {
        throw refused(function, std::string(what) +
                                    " is not a live handle (freed, or of "
                                    "another kind)");
    }
    return value;
}

template <typename T>
T& outPointer(const char* function, T* out, const char* what) {
    // Returns a reference, so that a caller can check and assign in one expression. Called on its
    // own before the work, it refuses a null result pointer before anything is computed.
    if (out == nullptr) throw refused(function, std::string(what) + " is null");
    return *out;
}

template <typename Handle, typename Value>
void handOut(Handle** out, Value value) {
    *out = LiveHandles<Handle>::all().add(std::move(value));
}

template <typename Handle>
void freeHandle(Handle* handle) noexcept {
    if (handle != nullptr) LiveHandles<Handle>::all().remove(handle);
}

zelkrin::Origin originOf(const char* function, int origin) {
    if (origin == ZELKRIN_ORIGIN_FOOT) return zelkrin::Origin::foot;
    if (origin == ZELKRIN_ORIGIN_CENTRE) return zelkrin::Origin::centre;
    throw refused(function,
                  "the origin must be ZELKRIN_ORIGIN_FOOT (0) or ZELKRIN_ORIGIN_CENTRE "
                  "(1), not " +
                      std::to_string(origin));
}

const zelkrin::Part& partOf(const char* function, const zelkrin::Mesh& m, size_t part) {
    if (part >= m.parts.size()) {
        throw refused(function, "the part must be below " + std::to_string(m.parts.size()) +
                                    ", not " + std::to_string(part));
    }
    return m.parts[part];
}

// An array of a part as bytes: where it starts, its length in elements and an element's size.
struct ArrayView {
    const void* data;
    size_t count;
    size_t elementSize;
};

ArrayView arrayOf(const char* function, const zelkrin::Part& part, int array) {
    // The count is in floats, not vertices: four vertices have 12 position floats. An empty
    // vector's data() need not be null, so null is chosen explicitly for an empty array.
    const auto floats = [](const std::vector<float>& v) {
        return ArrayView{v.empty() ? nullptr : v.data(), v.size(), sizeof(float)};
    };
    switch (array) {
        case ZELKRIN_POSITIONS:
            return floats(part.positions);
        case ZELKRIN_NORMALS:
            return floats(part.normals);
        case ZELKRIN_UVS:
            return floats(part.uvs);
        case ZELKRIN_INDICES:
            return {part.indices.empty() ? nullptr : part.indices.data(), part.indices.size(),
                    sizeof(std::uint32_t)};
    }
    throw refused(function,
                  "the array must be ZELKRIN_POSITIONS (0), _NORMALS (1), _UVS (2) or "
                  "_INDICES (3), not " +
                      std::to_string(array));
}

// Whether `length` elements are to be written into a caller's buffer of `capacity`: the
// length goes into *count either way, a buffer too small is refused, and nothing is to be
// written of an empty array.
bool hasRoom(const char* function, size_t length, const void* buffer, size_t capacity,
             size_t* count) {
    // Written before the capacity is judged, so a caller can ask for the length first: with a null
    // buffer and capacity 0, an array of 12 sets *count to 12 and gives ZELKRIN_BUFFER_TOO_SMALL.
    // The second call then brings room for 12 elements, not 12 bytes.
    outPointer(function, count, "count") = length;
    if (capacity < length) {
        throw Refusal{ZELKRIN_BUFFER_TOO_SMALL,
                      std::string(function) + ": the buffer holds " + std::to_string(capacity) +
                          " elements, and the array " + std::to_string(length)};
    }
    // Stands before the null check, so an empty array succeeds without a buffer.
    if (length == 0) return false;
    if (buffer == nullptr) throw refused(function, "buffer is null");
    return true;
}

}  // namespace

extern "C" {

const char* zelkrin_version(void) {
    return zelkrin::version();
}

const char* zelkrin_last_error(void) {
    // Points into this thread's string, which the next failure on the thread overwrites; a caller
    // that keeps the text must copy it.
    return lastError.c_str();
}

int zelkrin_grow(uint32_t seed, int generation, zelkrin_toadstool** out) {
    return guarded("zelkrin_grow", [&] {
        // handOut() writes through the pointer unchecked, and its argument is computed first, so
        // null is refused here before the toadstool is grown. If growing fails, *out keeps its old
        // value.
        outPointer("zelkrin_grow", out, "out");
        handOut(out, zelkrin::grow(seed, generation));
    });
}

int zelkrin_grow_with_traits(uint32_t seed, int generation, const char* traits_json,
                             zelkrin_toadstool** out) {
    const char* function = "zelkrin_grow_with_traits";
    return guarded(function, [&] {
        outPointer(function, out, "out");
        const zelkrin::Traits traits =
            traits_json ? zelkrin::traitsFromJson(utf8Text(function, traits_json, "traits_json"))
                        : zelkrin::Traits{};
        handOut(out, zelkrin::grow(seed, generation, traits));
    });
}

int zelkrin_traits(const zelkrin_toadstool* toadstool, zelkrin_bytes** out) {
    return guarded("zelkrin_traits", [&] {
        const auto t = checked("zelkrin_traits", toadstool, "toadstool");
        outPointer("zelkrin_traits", out, "out");
        handOut(out, zelkrin::traitsJson(zelkrin::traitsOf(t->value)));
    });
}

int zelkrin_trait_ranges(zelkrin_bytes** out) {
    return guarded("zelkrin_trait_ranges", [&] {
        outPointer("zelkrin_trait_ranges", out, "out");
        handOut(out, zelkrin::internal::traitRangesJson());
    });
}

int zelkrin_presets(zelkrin_bytes** out) {
    return guarded("zelkrin_presets", [&] {
        outPointer("zelkrin_presets", out, "out");
        handOut(out, zelkrin::internal::presetsJson());
    });
}

void zelkrin_toadstool_free(zelkrin_toadstool* toadstool) {
    freeHandle(toadstool);
}

int zelkrin_cap_color(const zelkrin_toadstool* toadstool, float srgb[3]) {
    return guarded("zelkrin_cap_color", [&] {
        const auto t = checked("zelkrin_cap_color", toadstool, "toadstool");
        outPointer("zelkrin_cap_color", srgb, "srgb");
        const std::array<float, 3> c = t->value.capColor();
        std::memcpy(srgb, c.data(), sizeof c);
    });
}

int zelkrin_build_mesh(const zelkrin_toadstool* toadstool, double scale, int detail, int origin,
                       zelkrin_mesh** out) {
    const char* function = "zelkrin_build_mesh";
    return guarded(function, [&] {
        const auto t = checked(function, toadstool, "toadstool");
        outPointer(function, out, "out");
        handOut(out, zelkrin::buildMesh(t->value, {scale, detail, originOf(function, origin)}));
    });
}

void zelkrin_mesh_free(zelkrin_mesh* mesh) {
    freeHandle(mesh);
}

int zelkrin_mesh_part_count(const zelkrin_mesh* mesh, size_t* count) {
    return guarded("zelkrin_mesh_part_count", [&] {
        const auto m = checked("zelkrin_mesh_part_count", mesh, "mesh");
        outPointer("zelkrin_mesh_part_count", count, "count") = m->value.parts.size();
    });
}

int zelkrin_part_name(const zelkrin_mesh* mesh, size_t part, const char** name) {
    return guarded("zelkrin_part_name", [&] {
        const auto m = checked("zelkrin_part_name", mesh, "mesh");
        const zelkrin::Part& p = partOf("zelkrin_part_name", m->value, part);
        outPointer("zelkrin_part_name", name, "name") = p.name.c_str();
    });
}

int zelkrin_part_color(const zelkrin_mesh* mesh, size_t part, float srgb[3]) {
    return guarded("zelkrin_part_color", [&] {
        const auto m = checked("zelkrin_part_color", mesh, "mesh");
        const zelkrin::Part& p = partOf("zelkrin_part_color", m->value, part);
        outPointer("zelkrin_part_color", srgb, "srgb");
        std::memcpy(srgb, p.color.data(), sizeof p.color);
    });
}

int zelkrin_part_array(const zelkrin_mesh* mesh, size_t part, int array, const void** data,
                       size_t* count) {
    const char* function = "zelkrin_part_array";
    return guarded(function, [&] {
        const auto m = checked(function, mesh, "mesh");
        const ArrayView view = arrayOf(function, partOf(function, m->value, part), array);
        outPointer(function, data, "data");
        outPointer(function, count, "count");
        *data = view.data;
        *count = view.count;
    });
}

int zelkrin_part_copy(const zelkrin_mesh* mesh, size_t part, int array, void* buffer,
                      size_t capacity, size_t* count) {
    const char* function = "zelkrin_part_copy";
    return guarded(function, [&] {
        const auto m = checked(function, mesh, "mesh");
        const ArrayView view = arrayOf(function, partOf(function, m->value, part), array);
        if (!hasRoom(function, view.count, buffer, capacity, count)) return;
        std::memcpy(buffer, view.data, view.count * view.elementSize);
    });
}

int zelkrin_part_position_numbers(const zelkrin_mesh* mesh, size_t part, uint32_t* buffer,
                                  size_t capacity, size_t* count) {
    const char* function = "zelkrin_part_position_numbers";
    return guarded(function, [&] {
        const auto m = checked(function, mesh, "mesh");
        const zelkrin::Part& p = partOf(function, m->value, part);
        const size_t vertices = p.positions.size() / 3;
        if (!hasRoom(function, vertices, buffer, capacity, count)) return;
        zelkrin::internal::KeyIndex<std::array<float, 3>, zelkrin::internal::FloatsHash> numbers;
        numbers.reserve(vertices);
        for (size_t v = 0; v < vertices; ++v) {
            const float* at = &p.positions[3 * v];
            buffer[v] = numbers.insert({at[0], at[1], at[2]}).first;
        }
    });
}

int zelkrin_gltf(const zelkrin_mesh* mesh, int binary, int compress, zelkrin_bytes** out) {
    return guarded("zelkrin_gltf", [&] {
        const auto m = checked("zelkrin_gltf", mesh, "mesh");
        outPointer("zelkrin_gltf", out, "out");
        handOut(out,
                zelkrin::gltfBytes(m->value, zelkrin::GltfOptions{binary != 0, compress != 0}));
    });
}

int zelkrin_obj(const zelkrin_mesh* mesh, const char* mtl_name, zelkrin_bytes** out) {
    return guarded("zelkrin_obj", [&] {
        const auto m = checked("zelkrin_obj", mesh, "mesh");
        if (mtl_name == nullptr) throw refused("zelkrin_obj", "mtl_name is null");
        outPointer("zelkrin_obj", out, "out");
        handOut(out, zelkrin::objText(m->value, utf8Text("zelkrin_obj", mtl_name, "mtl_name")));
    });
}

int zelkrin_mtl(const zelkrin_mesh* mesh, zelkrin_bytes** out) {
    return guarded("zelkrin_mtl", [&] {
        const auto m = checked("zelkrin_mtl", mesh, "mesh");
        outPointer("zelkrin_mtl", out, "out");
        handOut(out, zelkrin::mtlText(m->value));
    });
}

int zelkrin_stl(const zelkrin_mesh* mesh, int flat_foot, zelkrin_bytes** out) {
    return guarded("zelkrin_stl", [&] {
        const auto m = checked("zelkrin_stl", mesh, "mesh");
        outPointer("zelkrin_stl", out, "out");
        handOut(out, zelkrin::stlBytes(m->value,
                                       flat_foot ? zelkrin::Base::flat : zelkrin::Base::round));
    });
}

int zelkrin_gltf_lods(const zelkrin_toadstool* toadstool, const int* details, size_t count,
                      double scale, int origin, int binary, int compress, zelkrin_bytes** out) {
    const char* function = "zelkrin_gltf_lods";
    return guarded(function, [&] {
        const auto t = checked(function, toadstool, "toadstool");
        // Checked before the details are read: a count past the limit may run past them.
        const std::string tooMany = zelkrin::internal::levelCountFault(count);
        if (!tooMany.empty()) throw refused(function, tooMany);
        if (details == nullptr) throw refused(function, "details is null");
        outPointer(function, out, "out");
        const std::vector<int> levels(details, details + count);
        handOut(out, zelkrin::gltfLodBytes(t->value, levels, scale,
                                           zelkrin::GltfOptions{binary != 0, compress != 0},
                                           originOf(function, origin)));
    });
}

int zelkrin_bytes_data(const zelkrin_bytes* bytes, const char** data, size_t* size) {
    return guarded("zelkrin_bytes_data", [&] {
        const auto b = checked("zelkrin_bytes_data", bytes, "bytes");
        outPointer("zelkrin_bytes_data", data, "data") = b->value.data();
        outPointer("zelkrin_bytes_data", size, "size") = b->value.size();
    });
}

void zelkrin_bytes_free(zelkrin_bytes* bytes) {
    freeHandle(bytes);
}

}  // extern "C"
