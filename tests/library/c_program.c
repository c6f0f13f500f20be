/* A C program of the C interface alone: for each seed and detail of its table, writes the
 * toadstool's OBJ, MTL and STL into the folder it is given, as SEED-DETAIL.obj, .mtl and
 * .stl, and a glTF; then tries a few refusals. Exits 0 when every call did what it should.
 *   c_program FOLDER */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zelkrin/zelkrin_c.h>

static int failed(const char* what) {
    fprintf(stderr, "c_program: %s: %s\n", what, zelkrin_last_error());
    return 1;
}

static int save(zelkrin_bytes* bytes, const char* path) {
    const char* data;
    size_t size;
    FILE* file;
    if (zelkrin_bytes_data(bytes, &data, &size) != ZELKRIN_OK) return failed("bytes");
    file = fopen(path, "wb");
    if (file == NULL || fwrite(data, 1, size, file) != size || fclose(file) != 0) {
        fprintf(stderr, "c_program: cannot write %s\n", path);
        return 1;
    }
    zelkrin_bytes_free(bytes);
    return 0;
}

static int files(const char* folder, uint32_t seed, int detail) {
    zelkrin_toadstool* toadstool;
    zelkrin_mesh* mesh;
    zelkrin_bytes* bytes;
    char path[4096];
    int status = 0;
    if (zelkrin_grow(seed, 1, &toadstool) != ZELKRIN_OK) return failed("grow");
    if (zelkrin_build_mesh(toadstool, 1.0, detail, ZELKRIN_ORIGIN_CENTRE, &mesh) != ZELKRIN_OK) {
        return failed("build_mesh");
    }
    snprintf(path, sizeof path, "%s/%lu-%d.obj", folder, (unsigned long)seed, detail);
    status |= zelkrin_obj(mesh, "toadstool.mtl", &bytes) != ZELKRIN_OK ? failed("obj")
                                                                        : save(bytes, path);
    snprintf(path, sizeof path, "%s/%lu-%d.mtl", folder, (unsigned long)seed, detail);
    status |= zelkrin_mtl(mesh, &bytes) != ZELKRIN_OK ? failed("mtl") : save(bytes, path);
    snprintf(path, sizeof path, "%s/%lu-%d.stl", folder, (unsigned long)seed, detail);
    status |= zelkrin_stl(mesh, 1, &bytes) != ZELKRIN_OK ? failed("stl") : save(bytes, path);
    snprintf(path, sizeof path, "%s/%lu-%d.glb", folder, (unsigned long)seed, detail);
    status |= zelkrin_gltf(mesh, 1, 0, &bytes) != ZELKRIN_OK ? failed("gltf") : save(bytes, path);
    zelkrin_mesh_free(mesh);
    zelkrin_toadstool_free(toadstool);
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
    size_t s, d;
    int status = 0;
    if (argc != 2) {
        fprintf(stderr, "usage: c_program FOLDER\n");
        return 2;
    }
    for (s = 0; s < sizeof seeds / sizeof *seeds; ++s) {
        for (d = 0; d < sizeof details / sizeof *details; ++d) {
            status |= files(argv[1], seeds[s], details[d]);
        }
    }
    if (refusals() != 0) {
        fprintf(stderr, "c_program: a refusal went wrong: %s\n", zelkrin_last_error());
        status = 1;
    }
    printf("%s\n", zelkrin_version());
    return status;
}
