// zelkrin-export: writes a seed's toadstool, the one the viewer shows, as glTF, OBJ or PNG.
// Errors are reported here, once: status 2 for a usage error, 1 for a failure.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "export/contact_sheet.h"
#include "export/gltf_export.h"
#include "export/obj_export.h"
#include "export/offscreen.h"
#include "export/options.h"
#include "export/output_file.h"
#include "export/png_export.h"
#include "export/toadstool_mesh.h"

namespace {

using namespace zelkrin;

const std::string program = "zelkrin-export";
const std::string generator = program + " " + ZELKRIN_VERSION;

struct Arguments {
    std::string seed, generation = "1", size = "640x480", count = "1", scale = "1";
    std::vector<std::string> outputs;
};

void addOptions(CLI::App& app, Arguments& a) {
    app.add_option("--seed", a.seed,
                   "the viewer's start second, 0 to 4294967295 (default: the current second)");
    app.add_option("--generation", a.generation,
                   "the N-th toadstool of the seed, 1 to 1000000: the viewer's after N - 1 "
                   "presses of r (default: 1)");
    app.add_option("--size", a.size,
                   "picture size WIDTHxHEIGHT, up to 16384 a side (default: 640x480)");
    app.add_option("--count", a.count,
                   "with a .png: a contact sheet of K consecutive seeds, 1 to 1024 (default: 1)");
    app.add_option("--scale", a.scale, "multiplies the model's positions (default: 1)");
    app.add_option("OUTPUT", a.outputs,
                   "files to write; the extension picks the format: .glb, .gltf, .obj (with a "
                   ".mtl of the same name beside it), .png");
    app.set_version_flag("--version", generator);
    app.footer(
        "Examples:\n"
        "  zelkrin-export --seed 1766397600 cap.glb cap.obj\n"
        "  zelkrin-export --seed 1766397600 --generation 3 --size 1280x960 third.png\n"
        "  zelkrin-export --seed 100 --count 16 --size 320x240 sheet.png");
}

Options optionsFrom(const Arguments& a) {
    Options o;
    o.seed = a.seed.empty() ? std::uint32_t(std::time(nullptr)) : parseSeed(a.seed);
    o.generation = parseGeneration(a.generation);
    parseSize(a.size, o.width, o.height);
    o.count = parseCount(a.count);
    o.scale = parseScale(a.scale);
    for (const std::string& path : a.outputs) o.outputs.push_back({path, formatOf(path)});
    checkCombination(o);
    return o;
}

std::string mtlPathFor(const std::string& objPath) {
    return objPath.substr(0, objPath.size() - 4) + ".mtl";
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string describe(const Options& o) {
    return "seed " + std::to_string(o.seed) + ", generation " + std::to_string(o.generation);
}

void writeModel(const Options& o, const Output& out, const ToadstoolMesh& mesh) {
    const std::string triangles = std::to_string(mesh.triangleCount()) + " triangles";
    if (out.format == Format::obj) {
        const std::string mtl = mtlPathFor(out.path);
        writeFiles(
            {{out.path, objFile(mesh, baseName(mtl), generator)}, {mtl, mtlFile(mesh, generator)}});
        std::printf("wrote %s: %s, %s\n", out.path.c_str(), describe(o).c_str(), triangles.c_str());
        std::printf("wrote %s: materials cap, spots, stem\n", mtl.c_str());
        return;
    }
    writeFiles({{out.path, gltfFile(mesh, out.format == Format::glb, generator)}});
    std::printf("wrote %s: %s, %s\n", out.path.c_str(), describe(o).c_str(), triangles.c_str());
}

// The picture's PNG bytes: one toadstool, or the contact sheet of --count seeds.
std::string pictureFile(const Options& o, OffscreenRenderer& renderer) {
    if (o.count == 1) return pngFile(renderer.render(o.seed, o.generation));
    const SheetLayout layout = sheetLayout(o.count, o.width, o.height);
    return pngFile(composeSheet(layout, o.count, [&](int cell) {
        return renderer.render(o.seed + std::uint32_t(cell), o.generation);  // wraps at 2^32
    }));
}

void reportPicture(const Options& o, const std::string& path) {
    const std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
    if (o.count == 1) {
        std::printf("wrote %s: %s, %s pixels\n", path.c_str(), describe(o).c_str(), size.c_str());
        return;
    }
    const SheetLayout layout = sheetLayout(o.count, o.width, o.height);
    std::printf("wrote %s: %d seeds from %u, generation %d, %d x %d cells of %s\n", path.c_str(),
                o.count, o.seed, o.generation, layout.columns, layout.rows, size.c_str());
    for (int row = 0; row < layout.rows; ++row) {
        std::string seeds;
        for (int i = row * layout.columns; i < std::min(o.count, (row + 1) * layout.columns); ++i) {
            seeds += " " + std::to_string(std::uint32_t(o.seed + std::uint32_t(i)));
        }
        std::printf("row %d:%s\n", row + 1, seeds.c_str());
    }
}

void run(const Options& o) {
    for (const Output& out : o.outputs) {
        checkWritable(out.path);
        if (out.format == Format::obj) checkWritable(mtlPathFor(out.path));
    }
    // Each is made once, however many outputs take it.
    std::optional<ToadstoolMesh> mesh;
    std::optional<std::string> picture;
    for (const Output& out : o.outputs) {
        if (out.format == Format::png) {
            if (!picture) {
                OffscreenRenderer renderer(o.width, o.height);
                picture = pictureFile(o, renderer);
            }
            writeFiles({{out.path, *picture}});
            reportPicture(o, out.path);
        } else {
            if (!mesh) mesh = buildToadstoolMesh(o.seed, o.generation, o.scale);
            writeModel(o, out, *mesh);
        }
    }
}

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", program.c_str(), message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes a seed's toadstool, the one the viewer shows, as glTF, OBJ or PNG.",
                 program};
    Arguments arguments;
    addOptions(app, arguments);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        return fail(2, std::string(e.what()) + " (see " + program + " --help)");
    }
    try {
        run(optionsFrom(arguments));
    } catch (const UsageError& e) {
        return fail(2, std::string(e.what()) + " (see " + program + " --help)");
    } catch (const std::exception& e) {
        return fail(1, e.what());
    }
    return 0;
}
