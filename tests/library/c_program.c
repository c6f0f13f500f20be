/* A C program of the C interface alone: for each case of its table, writes a toadstool's
 * files into the folder it is given, and in exporter-cases.txt one line a case, "FILES:
 * OPTIONS", the files and the zelkrin-export options that write the same ones; a case with
 * traits writes them to NAME.json, which its options name. Then tries a few refusals. Exits
 * 0 when every call did what it should.
 *   c_program FOLDER */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zelkrin/zelkrin_c.h>

/* A toadstool, how its mesh is built and which of its files are written: the OBJ and MTL,
 * the STL, binary glTF and glTF JSON, or (with levels) a glTF of levels of detail each way. */
struct Case {
    char name[32];
    uint32_t seed;
    int generation;
    const char* traits; /* a JSON object, or NULL for the seed's own */
    double scale;
    int detail;
    int origin;
    int flatFoot;
    int gltfJson;
    int levels[3];
    size_t levelCount;
};

static int failed(const char* what) {
    fprintf(stderr, "c_program: %s: %s\n", what, zelkrin_last_error());
    return 1;
}

static int saveText(const char* folder, const char* name, const char* data, size_t size) {
    char path[4096];
    FILE* file;
    snprintf(path, sizeof path, "%s/%s", folder, name);
    file = fopen(path, "wb");
    if (file == NULL || fwrite(data, 1, size, file) != size || fclose(file) != 0) {
        fprintf(stderr, "c_program: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

/* Saves the bytes that a call made in *made as NAME.EXTENSION, and names the file in
 * `files`; *made is read only after the call. */
static int save(int status, zelkrin_bytes* const* made, const char* folder, const struct Case* c,
                const char* extension, char* files, size_t room) {
    zelkrin_bytes* bytes;
    char name[64];
    const char* data;
    size_t size;
    int fault;
    if (status != ZELKRIN_OK) return failed(extension);
    bytes = *made;
    if (zelkrin_bytes_data(bytes, &data, &size) != ZELKRIN_OK) return failed("bytes");
    snprintf(name, sizeof name, "%s.%s", c->name, extension);
    fault = saveText(folder, name, data, size);
    zelkrin_bytes_free(bytes);
    if (strcmp(extension, "mtl") != 0) {
        strncat(files, files[0] ? " " : "", room - strlen(files) - 1);
        strncat(files, name, room - strlen(files) - 1);
    }
    return fault;
}

/* The STL from the mesh in the centre frame, whatever the case's origin, as zelkrin-export
 * builds its own: a mesh that stands on its foot was moved once already, and raised again
 * onto its flat foot its heights may round otherwise. */
static int stlFile(const char* folder, const struct Case* c, zelkrin_toadstool* toadstool,
                   char* files, size_t room) {
    zelkrin_mesh* mesh;
    zelkrin_bytes* bytes = NULL;
    int status;
    if (zelkrin_build_mesh(toadstool, c->scale, c->detail, ZELKRIN_ORIGIN_CENTRE, &mesh) !=
        ZELKRIN_OK) {
        return failed("build_mesh");
    }
    status = save(zelkrin_stl(mesh, c->flatFoot, &bytes), &bytes, folder, c, "stl", files, room);
    zelkrin_mesh_free(mesh);
    return status;
}

static int meshFiles(const char* folder, const struct Case* c, zelkrin_toadstool* toadstool,
                     char* files, size_t room) {
    zelkrin_mesh* mesh;
    zelkrin_bytes* bytes = NULL;
    char mtl[64];
    int status = 0;
    if (zelkrin_build_mesh(toadstool, c->scale, c->detail, c->origin, &mesh) != ZELKRIN_OK) {
        return failed("build_mesh");
    }
    snprintf(mtl, sizeof mtl, "%s.mtl", c->name);
    status |= save(zelkrin_obj(mesh, mtl, &bytes), &bytes, folder, c, "obj", files, room);
    status |= save(zelkrin_mtl(mesh, &bytes), &bytes, folder, c, "mtl", files, room);
    status |= stlFile(folder, c, toadstool, files, room);
    status |= save(zelkrin_gltf(mesh, 1, 0, &bytes), &bytes, folder, c, "glb", files, room);
    if (c->gltfJson) {
        status |= save(zelkrin_gltf(mesh, 0, 0, &bytes), &bytes, folder, c, "gltf", files, room);
    }
    zelkrin_mesh_free(mesh);
    return status;
}

static int levelFiles(const char* folder, const struct Case* c, zelkrin_toadstool* toadstool,
                      char* files, size_t room) {
    zelkrin_bytes* bytes = NULL;
    int status = 0;
    int binary;
    for (binary = 1; binary >= 0; --binary) {
        status |= save(zelkrin_gltf_lods(toadstool, c->levels, c->levelCount, c->scale, c->origin,
                                         binary, 0, &bytes),
                       &bytes, folder, c, binary ? "glb" : "gltf", files, room);
    }
    return status;
}

/* The options of zelkrin-export that write the case's files. */
static void exporterOptions(const struct Case* c, char* options, size_t room) {
    size_t used = (size_t)snprintf(options, room, "--seed %lu --generation %d --scale %.17g",
                                   (unsigned long)c->seed, c->generation, c->scale);
    size_t k;
    if (c->traits)
        used += (size_t)snprintf(options + used, room - used, " --traits %s.json", c->name);
    used += (size_t)snprintf(options + used, room - used, " --origin %s",
                             c->origin == ZELKRIN_ORIGIN_FOOT ? "foot" : "centre");
    if (c->levelCount == 0) {
        snprintf(options + used, room - used, " --detail %d --base %s", c->detail,
                 c->flatFoot ? "flat" : "round");
        return;
    }
    for (k = 0; k < c->levelCount; ++k) {
        used += (size_t)snprintf(options + used, room - used, "%s%d", k ? "," : " --lods ",
                                 c->levels[k]);
    }
}

static int files(const char* folder, const struct Case* c, FILE* cases) {
    zelkrin_toadstool* toadstool;
    char written[512] = "";
    char options[512];
    int status = 0;
    if (zelkrin_grow_with_traits(c->seed, c->generation, c->traits, &toadstool) != ZELKRIN_OK) {
        return failed("grow_with_traits");
    }
    if (c->traits) {
        char name[64];
        snprintf(name, sizeof name, "%s.json", c->name);
        status |= saveText(folder, name, c->traits, strlen(c->traits));
    }
    status |= c->levelCount ? levelFiles(folder, c, toadstool, written, sizeof written)
                            : meshFiles(folder, c, toadstool, written, sizeof written);
    zelkrin_toadstool_free(toadstool);
    exporterOptions(c, options, sizeof options);
    fprintf(cases, "%s: %s\n", written, options);
    return status;
}

static int refusals(void) {
    zelkrin_toadstool* toadstool = NULL;
    zelkrin_mesh* mesh = NULL;
    float colour[3];
    if (zelkrin_grow(1, 0, &toadstool) != ZELKRIN_INVALID_ARGUMENT || toadstool != NULL) return 1;
    if (strstr(zelkrin_last_error(), "zelkrin_grow: ") != zelkrin_last_error()) return 1;
    if (zelkrin_grow(1, 1, &toadstool) != ZELKRIN_OK) return 1;
    if (zelkrin_build_mesh(toadstool, 1.0, 7, ZELKRIN_ORIGIN_FOOT, &mesh) !=
        ZELKRIN_INVALID_ARGUMENT) {
        return 1;
    }
    zelkrin_toadstool_free(toadstool);
    if (zelkrin_cap_color(toadstool, colour) != ZELKRIN_INVALID_ARGUMENT) return 1;
    return zelkrin_cap_color(NULL, colour) == ZELKRIN_INVALID_ARGUMENT ? 0 : 1;
}

int main(int argc, char** argv) {
    static const uint32_t seeds[] = {0, 42, 1797933600u, 4294967295u};
    static const int details[] = {8, 16, 64, 200};
    /* Traits of every kind, with the options around them: a colour set whole, more spots,
     * a hue of a full turn, spots' places and sizes, colours as numbers, traits too long
     * for an STL's header, levels of detail. */
    static const struct Case withTraits[] = {
        {"red",
         42,
         2,
         "{\"capColor\": \"#c8102e\", \"spotCount\": 8}",
         1.0,
         64,
         ZELKRIN_ORIGIN_FOOT,
         1,
         1,
         {0},
         0},
        {"turn",
         7,
         1,
         "{\"capHue\": 360, \"stemFoot\": 1.7, \"spots\": [{\"place\": 0.25, \"size\": 3}, {}, "
         "{\"size\": 0.5}]}",
         0.37,
         32,
         ZELKRIN_ORIGIN_CENTRE,
         0,
         1,
         {0},
         0},
        {"long",
         4294967295u,
         12,
         "{\"capCrown\": 3.5, \"capWidth\": 7, \"capHeight\": 0.7, \"stemSwell\": 0, "
         "\"spotColor\": [0.1, 0.2, 0.3], \"stemColor\": \"#2a7f3b\"}",
         2.5,
         16,
         ZELKRIN_ORIGIN_FOOT,
         1,
         0,
         {0},
         0},
        {"levels",
         1797933600u,
         3,
         "{\"spotCount\": 0, \"capValue\": 0.4}",
         1.0,
         0,
         ZELKRIN_ORIGIN_FOOT,
         1,
         1,
         {128, 32, 8},
         3},
        {"plain-levels", 5, 1, NULL, 2.0, 0, ZELKRIN_ORIGIN_CENTRE, 1, 1, {64, 16}, 2},
    };
    size_t s, d, k;
    int status = 0;
    char path[4096];
    FILE* cases;
    if (argc != 2) {
        fprintf(stderr, "usage: c_program FOLDER\n");
        return 2;
    }
    snprintf(path, sizeof path, "%s/exporter-cases.txt", argv[1]);
    cases = fopen(path, "wb");
    if (cases == NULL) {
        fprintf(stderr, "c_program: cannot write %s\n", path);
        return 1;
    }
    for (s = 0; s < sizeof seeds / sizeof *seeds; ++s) {
        for (d = 0; d < sizeof details / sizeof *details; ++d) {
            struct Case c = {"", 0, 1, NULL, 1.0, 0, ZELKRIN_ORIGIN_CENTRE, 1, 0, {0}, 0};
            snprintf(c.name, sizeof c.name, "%lu-%d", (unsigned long)seeds[s], details[d]);
            c.seed = seeds[s];
            c.detail = details[d];
            status |= files(argv[1], &c, cases);
        }
    }
    for (k = 0; k < sizeof withTraits / sizeof *withTraits; ++k) {
        status |= files(argv[1], &withTraits[k], cases);
    }
    if (fclose(cases) != 0) status = 1;
    if (refusals() != 0) {
        fprintf(stderr, "c_program: a refusal went wrong: %s\n", zelkrin_last_error());
        status = 1;
    }
    printf("%s\n", zelkrin_version());
    return status;
}
