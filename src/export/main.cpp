// zelkrin-export: writes a seed's toadstool, the one the viewer shows, as glTF, OBJ or PNG.
// Errors are reported here, once: status 2 for a usage error, 1 for a failure.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <set>
#include <thread>

#include "export/contact_sheet.h"
#include "export/file_mesh.h"
#include "export/gltf_export.h"
#include "export/obj_export.h"
#include "export/options.h"
#include "export/output_file.h"
#include "export/picture.h"

namespace {

using namespace zelkrin;

const std::string program = "zelkrin-export";
const std::string generator = program + " " + ZELKRIN_VERSION;

// The values as typed; each is parsed, with this program's own messages, only when given.
struct Arguments {
    std::string seed, generation, size, count, scale, jobs;
    std::vector<std::string> outputs;
    bool quiet = false;
};

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

const char* const valueOptions[] = {"--seed",  "--generation", "--size",
                                    "--count", "--scale",      "--jobs"};

void addOptions(CLI::App& app, Arguments& a) {
    const Options defaults;
    const auto defaulted = [](const std::string& text) { return " (default: " + text + ")"; };
    app.add_option("--seed", a.seed,
                   "the viewer's start second, 0 to 4294967295" + defaulted("the current second"))
        ->type_name("S");
    app.add_option("--generation", a.generation,
                   "the N-th toadstool of the seed, 1 to " + std::to_string(generationLimit) +
                       ": the viewer's after N - 1 presses of r" +
                       defaulted(std::to_string(defaults.generation)))
        ->type_name("N");
    app.add_option("--size", a.size,
                   "picture size, up to " + std::to_string(sizeLimit) + " a side" +
                       defaulted(sizeText(defaults.width, defaults.height)))
        ->type_name("WxH");
    app.add_option("--count", a.count,
                   "with a .png: a contact sheet of K consecutive seeds, 1 to " +
                       std::to_string(countLimit) + defaulted(std::to_string(defaults.count)))
        ->type_name("K");
    app.add_option("--scale", a.scale,
                   "multiplies the model's positions, " + std::string(scaleRange) +
                       defaulted(numberText(defaults.scale)))
        ->type_name("F");
    app.add_option("--jobs", a.jobs,
                   "threads that render a contact sheet's cells, 1 to " +
                       std::to_string(jobsLimit) + defaulted("one per hardware thread"))
        ->type_name("N");
    app.add_flag("-q,--quiet", a.quiet, "print no line for the files written");
    app.add_option("OUTPUT", a.outputs,
                   "files to write; the extension picks the format: .glb, .gltf, .obj (with a "
                   ".mtl of the same name beside it), .png")
        ->type_name("FILE");
    // Repeats are refused after parsing, in this program's words.
    for (const char* name : valueOptions) {
        app.get_option(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    app.set_version_flag("--version", generator);
    app.footer(
        "Examples:\n"
        "  zelkrin-export --seed 1766397600 cap.glb cap.obj\n"
        "  zelkrin-export --seed 1766397600 --generation 3 --size 1280x960 third.png\n"
        "  zelkrin-export --seed 100 --count 16 --size 320x240 sheet.png");
}

Options optionsFrom(const CLI::App& app, const Arguments& a) {
    for (const char* name : valueOptions) {
        if (app.count(name) > 1) throw UsageError(std::string(name) + " is given more than once");
    }
    Options o;
    o.seed = app.count("--seed") ? parseSeed(a.seed) : std::uint32_t(std::time(nullptr));
    if (app.count("--generation")) o.generation = parseGeneration(a.generation);
    if (app.count("--size")) parseSize(a.size, o.width, o.height);
    if (app.count("--count")) o.count = parseCount(a.count);
    if (app.count("--scale")) o.scale = parseScale(a.scale);
    o.jobs = app.count("--jobs") ? parseJobs(a.jobs) : int(std::thread::hardware_concurrency());
    o.quiet = a.quiet;
    for (const std::string& path : a.outputs) o.outputs.push_back({path, formatOf(path)});
    checkCombination(o);
    return o;
}

// What one call writes: every file's bytes and the line that reports it.
struct Plan {
    std::vector<OutputFile> files;
    std::vector<std::string> lines;
};

ToadstoolMesh fileMesh(const Options& o, const GrownToadstool& toadstool) {
    ToadstoolMesh mesh = modelFileMesh(toadstool, o.seed, o.generation, o.scale);
    if (mesh.triangleCount() == 0) {
        throw ExportFailure("the toadstool has no triangles at --scale " + numberText(o.scale));
    }
    return mesh;
}

void planModel(Plan& plan, const Options& o, const Output& out, const ToadstoolMesh& mesh) {
    const std::string made =
        ": " + describe(o) + ", " + std::to_string(mesh.triangleCount()) + " triangles";
    if (out.format == Format::obj) {
        const std::string mtl = mtlPathFor(out.path);
        plan.files.push_back({out.path, objFile(mesh, fileName(mtl), generator)});
        plan.files.push_back({mtl, mtlFile(mesh, generator)});
        plan.lines.push_back("wrote " + out.path + made);
        plan.lines.push_back("wrote " + mtl + ": materials cap, spots, stem");
        return;
    }
    plan.files.push_back({out.path, gltfFile(mesh, out.format == Format::glb, generator)});
    plan.lines.push_back("wrote " + out.path + made);
}

void planPicture(Plan& plan, const Options& o, const Output& out, const std::string& png) {
    plan.files.push_back({out.path, png});
    if (o.count == 1) {
        plan.lines.push_back("wrote " + out.path + ": " + describe(o) + ", " +
                             sizeText(o.width, o.height) + " pixels");
        return;
    }
    const SheetLayout layout = sheetLayout(o.count, o.width, o.height);
    plan.lines.push_back("wrote " + out.path + ": " + std::to_string(o.count) + " seeds from " +
                         std::to_string(o.seed) + ", generation " + std::to_string(o.generation) +
                         ", " + std::to_string(layout.columns) + " x " +
                         std::to_string(layout.rows) + " cells of " + sizeText(o.width, o.height));
    for (int row = 0; row < layout.rows; ++row) {
        std::string seeds;
        for (int i = row * layout.columns; i < std::min(o.count, (row + 1) * layout.columns); ++i) {
            seeds += " " + std::to_string(cellSeed(o, i));
        }
        plan.lines.push_back("row " + std::to_string(row + 1) + ":" + seeds);
    }
}

// Outputs that name one file, by another path or a link, are written once.
std::vector<Output> distinctOutputs(const std::vector<Output>& outputs) {
    std::vector<Output> distinct;
    std::set<std::string> seen;
    for (const Output& out : outputs) {
        if (seen.insert(fileIdentity(out.path)).second) distinct.push_back(out);
    }
    return distinct;
}

void run(const Options& o) {
    const std::vector<Output> outputs = distinctOutputs(o.outputs);
    for (const Output& out : outputs) {
        checkWritable(out.path);
        if (out.format == Format::obj) checkWritable(mtlPathFor(out.path));
    }
    // Every output's bytes are made before any file is written, so a failure to make one
    // (no EGL for a picture) leaves every target as it was. Each is made once.
    // One toadstool serves every output.
    const GrownToadstool toadstool = toadstoolOf(o.seed, o.generation);
    std::optional<ToadstoolMesh> mesh;
    std::optional<std::string> picture;
    Plan plan;
    for (const Output& out : outputs) {
        if (out.format == Format::png) {
            if (!picture) picture = pictureFile(o, toadstool, generator);
            planPicture(plan, o, out, *picture);
        } else {
            if (!mesh) mesh = fileMesh(o, toadstool);
            planModel(plan, o, out, *mesh);
        }
    }
    writeFiles(plan.files);
    if (o.quiet) return;
    for (const std::string& line : plan.lines) std::printf("%s\n", line.c_str());
}

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", program.c_str(), message.c_str());
    return status;
}

// A full or closed standard output is a failure too, though the files are written.
int checkedOutput(int status) {
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
        return fail(1, std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    return status;
}

int parseAndRun(int argc, char** argv) {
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
        run(optionsFrom(app, arguments));
    } catch (const UsageError& e) {
        return fail(2, std::string(e.what()) + " (see " + program + " --help)");
    } catch (const std::exception& e) {
        return fail(1, e.what());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = parseAndRun(argc, argv);
    return status == 0 ? checkedOutput(status) : status;
}
