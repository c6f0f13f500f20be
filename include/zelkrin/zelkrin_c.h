/* Zelkrin's C interface: the toadstools of <zelkrin/zelkrin.h> for C and for every other
 * language (Python's ctypes, C#'s P/Invoke, ...), in the same shared library. Nothing of
 * C++ crosses it: handles are opaque, sizes go beside every buffer, and every call that can
 * fail returns a status; zelkrin_last_error() then says what failed. No call throws or
 * aborts. Every call may be made on any thread, with any handle: a handle freed while
 * another thread's call reads it is ended when that call returns.
 *
 *     zelkrin_toadstool* t;
 *     zelkrin_mesh* m;
 *     if (zelkrin_grow(seed, 1, &t) == ZELKRIN_OK &&
 *         zelkrin_build_mesh(t, 1.0, 64, ZELKRIN_ORIGIN_FOOT, &m) == ZELKRIN_OK) { ... }
 *     zelkrin_mesh_free(m);
 *     zelkrin_toadstool_free(t);
 *
 * Handles are checked: a null or freed handle, or one of another kind, is refused with
 * ZELKRIN_INVALID_ARGUMENT, never read, and freeing one does nothing. A handle is a number
 * that is never handed out again, not an address, so a freed one stays refused for ever.
 * Borrowed pointers (names, arrays, bytes) stay valid until their handle is freed. */
#ifndef ZELKRIN_ZELKRIN_C_H
#define ZELKRIN_ZELKRIN_C_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(ZELKRIN_BUILDING_LIBRARY)
#define ZELKRIN_C_API __declspec(dllexport)
#else
#define ZELKRIN_C_API __declspec(dllimport)
#endif
#elif defined(ZELKRIN_BUILDING_LIBRARY)
#define ZELKRIN_C_API __attribute__((visibility("default")))
#else
#define ZELKRIN_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call returns. */
#define ZELKRIN_OK 0
#define ZELKRIN_INVALID_ARGUMENT 1 /* a value out of its range, or a null or freed handle */
#define ZELKRIN_BUFFER_TOO_SMALL 2 /* a caller's buffer holds less than the call writes */
#define ZELKRIN_OUT_OF_MEMORY 3
#define ZELKRIN_INTERNAL_ERROR 4 /* a fault of the library's own; the message says which */

/* Where a mesh's origin stands: the stem's foot at y = 0, or the middle of its height. */
#define ZELKRIN_ORIGIN_FOOT 0
#define ZELKRIN_ORIGIN_CENTRE 1

/* The arrays of a mesh's part: x y z per vertex, x y z per vertex of unit length, u v per
 * vertex (or none), three vertex numbers per triangle. The first three are floats, the
 * last uint32_t. */
#define ZELKRIN_POSITIONS 0
#define ZELKRIN_NORMALS 1
#define ZELKRIN_UVS 2
#define ZELKRIN_INDICES 3

typedef struct zelkrin_toadstool zelkrin_toadstool;
typedef struct zelkrin_mesh zelkrin_mesh;
typedef struct zelkrin_bytes zelkrin_bytes;

/* The library's version, as "4.0.0"; never null. */
ZELKRIN_C_API const char* zelkrin_version(void);

/* The message of this thread's last call that failed, in UTF-8, or "" when none has; valid
 * until this thread's next call. */
ZELKRIN_C_API const char* zelkrin_last_error(void);

/* The toadstool of `seed` after generation - 1 others, into *out; the generation must be
 * from 1 to 1000000. Free it with zelkrin_toadstool_free. */
ZELKRIN_C_API int zelkrin_grow(uint32_t seed, int generation, zelkrin_toadstool** out);
/* The same with traits set in place of the seed's: `traits_json`, UTF-8, is a JSON object
 * of traits as <zelkrin/traits.h> names them and zelkrin_traits writes them, or null for
 * none. A trait out of its range, unknown or of the wrong kind is ZELKRIN_INVALID_ARGUMENT,
 * with a message that names it, as is text that is not UTF-8. */
ZELKRIN_C_API int zelkrin_grow_with_traits(uint32_t seed, int generation, const char* traits_json,
                                           zelkrin_toadstool** out);
/* Frees a toadstool; null, or a handle freed already, is ignored. */
ZELKRIN_C_API void zelkrin_toadstool_free(zelkrin_toadstool* toadstool);

/* The cap's colour as the viewer shows it, sRGB red, green and blue in [0, 1], into
 * srgb[0..2]. */
ZELKRIN_C_API int zelkrin_cap_color(const zelkrin_toadstool* toadstool, float srgb[3]);

/* Every trait of the toadstool, the seed's and those set, as a JSON object on one line, into
 * *out: grown with them, on any seed, it is the same toadstool. */
ZELKRIN_C_API int zelkrin_traits(const zelkrin_toadstool* toadstool, zelkrin_bytes** out);

/* Each trait's range as a JSON object, into *out: {"capCrown": [1, 3.5], ..., "spotCount":
 * [0, 12], "spots": {"place": [0, 1], "size": [0.5, 3]}}. And the presets, the named looks
 * that ship with the library, as a JSON object of their traits by name. */
ZELKRIN_C_API int zelkrin_trait_ranges(zelkrin_bytes** out);
ZELKRIN_C_API int zelkrin_presets(zelkrin_bytes** out);

/* Its mesh, as zelkrin::buildMesh gives it, into *out: scale from 0.000001 to 1000000,
 * detail from 8 to 512 (64 is the viewer's), origin ZELKRIN_ORIGIN_FOOT or _CENTRE. Free
 * it with zelkrin_mesh_free; it does not need the toadstool any more. */
ZELKRIN_C_API int zelkrin_build_mesh(const zelkrin_toadstool* toadstool, double scale, int detail,
                                     int origin, zelkrin_mesh** out);
/* Frees a mesh and what was borrowed from it; null, or a handle freed already, is
 * ignored. */
ZELKRIN_C_API void zelkrin_mesh_free(zelkrin_mesh* mesh);

/* The number of parts, into *count: "cap", "spots" and "stem", in that order. */
ZELKRIN_C_API int zelkrin_mesh_part_count(const zelkrin_mesh* mesh, size_t* count);

/* Part `part`'s name, borrowed, into *name; its colour as zelkrin_cap_color gives it. */
ZELKRIN_C_API int zelkrin_part_name(const zelkrin_mesh* mesh, size_t part, const char** name);
ZELKRIN_C_API int zelkrin_part_color(const zelkrin_mesh* mesh, size_t part, float srgb[3]);

/* One array of a part (ZELKRIN_POSITIONS ...), borrowed: *data points to *count floats, or
 * uint32_t for ZELKRIN_INDICES; *data is null where *count is 0. */
ZELKRIN_C_API int zelkrin_part_array(const zelkrin_mesh* mesh, size_t part, int array,
                                     const void** data, size_t* count);

/* The same array copied into the caller's `buffer` of `capacity` elements (floats, or
 * uint32_t for ZELKRIN_INDICES); *count gets the array's length either way, and a buffer
 * too small is ZELKRIN_BUFFER_TOO_SMALL with nothing written. */
ZELKRIN_C_API int zelkrin_part_copy(const zelkrin_mesh* mesh, size_t part, int array, void* buffer,
                                    size_t capacity, size_t* count);

/* For each vertex of a part, the number of its position among the part's distinct
 * positions, from 0 in the order they first come, into the caller's `buffer` of `capacity`
 * elements; *count gets the vertex count either way, as zelkrin_part_copy does. A part's
 * vertices are split where facets meet; these join them, as a program that edits the mesh
 * wants it. */
ZELKRIN_C_API int zelkrin_part_position_numbers(const zelkrin_mesh* mesh, size_t part,
                                                uint32_t* buffer, size_t capacity, size_t* count);

/* The files of a mesh, into *out, as zelkrin::gltfBytes, objText and mtlText write them:
 * binary glTF (.glb) when `binary` is non-zero, else glTF JSON; compressed for the web
 * where `compress` is non-zero and the library was built with compression (else
 * ZELKRIN_INVALID_ARGUMENT); an OBJ that names `mtl_name` (UTF-8, no space or control
 * character; other text is ZELKRIN_INVALID_ARGUMENT) on its mtllib line; its MTL. Each
 * records the seed, the generation and the traits set, as zelkrin-export's files do. A
 * glTF past 4 GiB (largestGltfBytes of <zelkrin/limits.h>) is ZELKRIN_INVALID_ARGUMENT,
 * refused before it is built. */
ZELKRIN_C_API int zelkrin_gltf(const zelkrin_mesh* mesh, int binary, int compress,
                               zelkrin_bytes** out);
ZELKRIN_C_API int zelkrin_obj(const zelkrin_mesh* mesh, const char* mtl_name, zelkrin_bytes** out);
ZELKRIN_C_API int zelkrin_mtl(const zelkrin_mesh* mesh, zelkrin_bytes** out);

/* A binary STL of the mesh as zelkrin-export writes it: millimetres, z up, standing on
 * z = 0, on a flat disc cut from the stem's foot where `flat_foot` is non-zero, else on
 * the dome; its header names the library, the seed, the generation and the traits set
 * where they fit. */
ZELKRIN_C_API int zelkrin_stl(const zelkrin_mesh* mesh, int flat_foot, zelkrin_bytes** out);

/* Levels of detail in one glTF, as zelkrin::gltfLodBytes writes them: `count` details
 * (two to 8, largestLevelCount of <zelkrin/limits.h>, finest first) at `details`; a count
 * past that is refused before any detail is read. */
ZELKRIN_C_API int zelkrin_gltf_lods(const zelkrin_toadstool* toadstool, const int* details,
                                    size_t count, double scale, int origin, int binary,
                                    int compress, zelkrin_bytes** out);

/* A file's bytes, borrowed: *data points to *size bytes (not terminated). */
ZELKRIN_C_API int zelkrin_bytes_data(const zelkrin_bytes* bytes, const char** data, size_t* size);
/* Frees a file's bytes; null, or a handle freed already, is ignored. */
ZELKRIN_C_API void zelkrin_bytes_free(zelkrin_bytes* bytes);

#ifdef __cplusplus
}
#endif

#endif
