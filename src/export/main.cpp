// zelkrin-export: writes a seed's toadstool, the one the viewer shows, as glTF, OBJ, STL or PNG.
// Errors are reported here, once: status 2 for a usage error, 1 for a failure.

#include <malloc.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>

#include "export/options.h"
#include "export/output_file.h"
#include "export/progress.h"
#include "export/trait_options.h"
#include "mesh/file_mesh.h"
#include "mesh/foot.h"
#include "mesh/gltf.h"
#include "mesh/obj.h"
#include "mesh/smooth_normals.h"
#include "mesh/spot_texture.h"
#include "mesh/stl.h"
#include "model/presets.h"
#include "model/traits_json.h"
#include "render/contact_sheet.h"
#include "render/picture.h"

namespace {

using namespace zelkrin::internal;

const std::string program = "zelkrin-export";
const std::string software = program + " " + ZELKRIN_VERSION;
// The OBJ's note on its frame speaks of the option that sizes it.
const std::string objFrame = "Y up, about 10 units tall at --scale 1; front view from +Z.";

// A check of an option's text by one of the parsers, which hands CLI11 the text it
// converts to the option's type: the parser's own, without spaces or an upper-case X.
template <typename T>
CLI::Validator checkedBy(std::function<T(const std::string&)> parse,
                         std::function<std::string(const T&)> canonical) {
    return CLI::Validator(
        [parse, canonical](std::string& text) {
            try {
                text = canonical(parse(text));
                return std::string();
            } catch (const UsageError& e) {
                return std::string(e.what());
            }
        },
        "");
}

// Whole numbers in decimal; a scale in hexadecimal, which converts back to the same bits.
template <typename T>
std::string exactText(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        char text[40];
        std::snprintf(text, sizeof text, "%a", value);
        return text;
    } else {
        return std::to_string(value);
    }
}

template <typename T>
CLI::Validator checkedNumber(T (*parse)(const std::string&)) {
    return checkedBy<T>(parse, [](const T& value) { return exactText(value); });
}

// The sides of --size as CLI11 converts them: "WxH".
struct PictureSize {
    int width;
    int height;
};

std::istream& operator>>(std::istream& in, PictureSize& size) {
    char x;
    return in >> size.width >> x >> size.height;
}

CLI::Validator checkedSize() {
    return checkedBy<PictureSize>(
        [](const std::string& text) {
            PictureSize size;
            parseSize(text, size.width, size.height);
            return size;
        },
        [](const PictureSize& size) { return sizeText(size.width, size.height); });
}

struct Arguments {
    std::optional<std::uint32_t> seed;
    std::optional<double> height;
    std::string lods;
    std::string base;
    std::string origin;
    PictureSize size;
    TraitSources traits{{}, {}, std::vector<std::optional<std::string>>(traitOptions().size())};
    std::vector<std::string> outputs;
    Options options;
};

void addTraitOptions(CLI::App& app, Arguments& a) {
    app.add_option("--preset", a.traits.preset,
                   "a named look, laid under the traits below: " + presetNamesText())
        ->type_name("NAME");
    app.add_option("--traits", a.traits.traitsFile,
                   "a JSON trait file, as --print-traits writes one, laid over --preset")
        ->type_name("FILE.json");
    const std::vector<TraitOption>& options = traitOptions();
    for (size_t k = 0; k < options.size(); ++k) {
        const std::string option = options[k].option;
        const char* kind = option.find("color") != std::string::npos ? "#RRGGBB"
                           : option == "--spots"                     ? "N"
                                                                     : "F";
        app.add_option(option, a.traits.optionTexts[k], traitOptionHelp(options[k]))
            ->type_name(kind);
    }
    app.add_flag("--print-traits", a.options.printTraits,
                 "write the toadstool's traits, the seed's with those set, as JSON to standard "
                 "output; files given are written too, without a line for each");
    app.add_flag("--print-trait-ranges", a.options.printTraitRanges,
                 "write each trait's range as JSON to standard output, and nothing else");
}

// An option that takes one of a few words, its default named in the help.
template <typename T>
void addChoice(CLI::App& app, const std::string& name, std::string& text,
               const std::string& meaning, const std::string& words, T fallback,
               T (*parse)(const std::string&), std::string (*wordOf)(T)) {
    app.add_option(name, text, meaning + " (default: " + wordOf(fallback) + ")")
        ->type_name(words)
        ->transform(checkedBy<T>(parse, [wordOf](const T& value) { return wordOf(value); }));
}

void addOptions(CLI::App& app, Arguments& a) {
    Options& o = a.options;
    a.size = {o.width, o.height};
    const auto defaulted = [](const std::string& text) { return " (default: " + text + ")"; };
    app.add_option("--seed", a.seed,
                   "the viewer's start second, 0 to 4294967295" + defaulted("the current second"))
        ->type_name("S")
        ->transform(checkedNumber(parseSeed));
    app.add_option(
           "--generation", o.generation,
           "the N-th toadstool of the seed, 1 to " + std::to_string(zelkrin::lastGeneration) +
               ": the viewer's after N - 1 presses of r" + defaulted(std::to_string(o.generation)))
        ->type_name("N")
        ->transform(checkedNumber(parseGeneration));
    app.add_option("--size", a.size,
                   "picture size, up to " + std::to_string(sizeLimit) + " a side" +
                       defaulted(sizeText(o.width, o.height)))
        ->type_name("WxH")
        ->transform(checkedSize());
    app.add_option("--count", o.count,
                   "with a .png: a contact sheet of K consecutive seeds, 1 to " +
                       std::to_string(countLimit) +
                       "; past 4294967295 they wrap to 0, and the sheet says so" +
                       defaulted(std::to_string(o.count)))
        ->type_name("K")
        ->transform(checkedNumber(parseCount));
    app.add_option(
           "--scale", o.scale,
           "multiplies the model's positions, " + scaleRangeText() + defaulted(scaleText(o.scale)))
        ->type_name("F")
        ->transform(checkedNumber(parseScale));
    app.add_option("--height", a.height,
                   "the model's height from its foot to its apex, in place of --scale: metres in "
                   "glTF and OBJ, millimetres in STL")
        ->type_name("H")
        ->transform(checkedNumber(parseHeight));
    app.add_option("--detail", o.detail,
                   "sectors around the model, " + detailRangeText() +
                       "; the profiles take half as many samples" +
                       defaulted(std::to_string(o.detail) + ", the viewer's"))
        ->type_name("N")
        ->transform(checkedNumber(parseDetail));
    app.add_option("--lods", a.lods,
                   "a .glb or .gltf with levels of detail (MSFT_lod), two to " +
                       std::to_string(zelkrin::largestLevelCount) +
                       " details, finest first, as 256,64,16")
        ->type_name("N,N...")
        ->transform(checkedBy<std::vector<int>>(parseLods, lodsText));
    app.add_flag("--smooth", o.smooth,
                 "a .glb, .gltf or .obj with normals shared across facets, split where they meet "
                 "at more than 60 degrees, for engines; the viewer's facets are flat");
    app.add_option("--texture", o.textureSize,
                   "a .glb or .gltf whose cap is painted, spots and all, by a texture of N pixels "
                   "square, " +
                       textureSizeRangeText() +
                       ", so that every level shows the spots of the finest; 1024 suits most")
        ->type_name("N")
        ->transform(checkedNumber(parseTextureSize));
    app.add_flag("--split", o.split,
                 "with --lods: each level also in a file of its own beside the glTF, as "
                 "game_LOD0.glb beside game.glb");
    app.add_option("--jobs", o.jobs,
                   "worker processes that render a contact sheet's cells, 1 to " +
                       std::to_string(jobsLimit) + defaulted("half the hardware threads"))
        ->type_name("N")
        ->transform(checkedNumber(parseJobs));
    app.add_flag("--compress", o.compress,
                 "a .glb or .gltf compressed for the web (EXT_meshopt_compression, "
                 "KHR_mesh_quantization)");
    addChoice<Origin>(app, "--origin", a.origin,
                      "where a .glb, .gltf or .obj has its origin: foot, the stem's lowest point "
                      "at y = 0, or centre, the middle of its height",
                      "foot|centre", o.origin, parseOrigin, originText);
    addChoice<Base>(app, "--base", a.base,
                    "how an .stl stands: flat, on a disc cut from the stem's dome, or round, on "
                    "the dome",
                    "flat|round", o.base, parseBase, baseText);
    addTraitOptions(app, a);
    app.add_flag("--transparent", o.transparent,
                 "a .png's background transparent (RGBA), not black (RGB)");
    app.add_flag("-q,--quiet", o.quiet,
                 "print nothing but errors: no line for the files written, no progress, no note");
    app.add_option("OUTPUT", a.outputs,
                   "files to write; the extension picks the format: .glb, .gltf, .obj (with a "
                   ".mtl of the same name beside it), .stl (millimetres, Z up), .png")
        ->type_name("FILE");
    app.set_version_flag("--version", software);
    app.footer(
        "An option that none of the outputs uses (--scale or --detail with only a .png; --lods\n"
        "or --compress without a glTF file; --base without an .stl; --size, --count, --jobs or\n"
        "--transparent with only model files) is accepted with a note on standard error.\n\n"
        "Examples:\n"
        "  zelkrin-export --seed 1766397600 cap.glb cap.obj\n"
        "  zelkrin-export --seed 1766397600 --generation 3 --size 1280x960 third.png\n"
        "  zelkrin-export --seed 1766397600 --lods 256,64,16 game.glb --detail 128 print.stl\n"
        "  zelkrin-export --seed 100 --count 16 --size 320x240 sheet.png");
}

Options optionsFrom(Arguments& a) {
    Options o = a.options;
    o.seed = a.seed.value_or(std::uint32_t(std::time(nullptr)));
    o.width = a.size.width;
    o.height = a.size.height;
    if (!a.lods.empty()) o.lods = parseLods(a.lods);
    if (!a.base.empty()) o.base = parseBase(a.base);
    if (!a.origin.empty()) o.origin = parseOrigin(a.origin);
    o.toadstoolHeight = a.height;
    o.traits = traitsSetBy(a.traits);
    for (const std::string& path : a.outputs) o.outputs.push_back({path, formatOf(path)});
    checkCombination(o);
    return o;
}

// CLI11 names the option before its message; the checks' own messages name it already.
std::string usageMessage(const CLI::ParseError& e) {
    const std::string message = e.what();
    const size_t colon = message.find(": ");
    if (colon == std::string::npos) return message;
    const std::string option = message.substr(0, colon);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return option + " is given more than once";
    if (dynamic_cast<const CLI::ValidationError*>(&e)) return message.substr(colon + 2);
    return message;
}

// What one call writes: every file's bytes and the line that reports it.
struct Plan {
    std::vector<OutputFile> files;
    std::vector<std::string> lines;
};

// A model file needs a triangle that the scale left standing.
void checkTriangles(const Options& o, const Mesh& mesh) {
    if (triangleCount(mesh) == 0) {
        throw Failure("the toadstool has no triangles at --scale " + scaleText(o.scale));
    }
}

std::string trianglesText(const Mesh& mesh) {
    return std::to_string(triangleCount(mesh)) + " triangles";
}

// The meshes that model files are made of, each made once: at each scale a call needs, at
// --detail, in version 2's frame (an STL stands on z = 0 whatever the origin, and keeps its
// bits), with the spots cut or painted, and the levels of --lods at --origin; and the spot
// texture's PNG.
struct ModelMeshes {
    std::map<std::tuple<double, int, SpotStyle>, Mesh> bySizeAndDetail;
    std::map<double, std::vector<Mesh>> levelsBySize;
    std::string capTexture;
};

const Mesh& meshAt(ModelMeshes& meshes, const Options& o, const GrownToadstool& toadstool,
                   double scale, int detail, SpotStyle spots = SpotStyle::cut) {
    const auto key = std::make_tuple(scale, detail, spots);
    auto found = meshes.bySizeAndDetail.find(key);
    if (found == meshes.bySizeAndDetail.end()) {
        Mesh mesh = modelFileMesh(toadstool, o.seed, o.generation, o.traits, scale, detail,
                                  Origin::centre, spots);
        checkTriangles(o, mesh);
        found = meshes.bySizeAndDetail.emplace(key, std::move(mesh)).first;
    }
    return found->second;
}

// How a glTF's spots reach its cap: painted where --texture is given.
SpotStyle gltfSpots(const Options& o) {
    return o.textureSize > 0 ? SpotStyle::painted : SpotStyle::cut;
}

// The PNG that paints a glTF's cap, or nothing without --texture.
const std::string& capTexture(ModelMeshes& meshes, const Options& o,
                              const GrownToadstool& toadstool) {
    if (o.textureSize > 0 && meshes.capTexture.empty()) {
        meshes.capTexture = pngFile(spotTexture(toadstool, o.textureSize));
    }
    return meshes.capTexture;
}

const std::vector<Mesh>& levelsAt(ModelMeshes& meshes, const Options& o,
                                  const GrownToadstool& toadstool, double scale) {
    auto found = meshes.levelsBySize.find(scale);
    if (found == meshes.levelsBySize.end()) {
        std::vector<Mesh> levels = levelMeshes(toadstool, o.seed, o.generation, o.traits, scale,
                                               o.lods, o.origin, gltfSpots(o));
        for (const Mesh& level : levels) checkTriangles(o, level);
        found = meshes.levelsBySize.emplace(scale, std::move(levels)).first;
    }
    return found->second;
}

double heightOf(const Mesh& mesh) {
    const Bounds bounds = boundsOf({&mesh});
    return bounds.high[1] - bounds.low[1];
}

// The scale of an output: --scale's, or the one that gives the mesh (on its flat foot where
// it stands on one) the height that --height asks for, measured at scale 1.
double scaleOf(const Options& o, ModelMeshes& meshes, const GrownToadstool& toadstool, int detail,
               bool footed) {
    if (!o.toadstoolHeight) return o.scale;
    const Mesh& unit = meshAt(meshes, o, toadstool, 1.0, detail);
    const double scale = *o.toadstoolHeight / heightOf(footed ? flatFootMesh(unit) : unit);
    if (!isUsableScale(scale)) {
        throw UsageError("--height " + scaleText(*o.toadstoolHeight) + " needs a scale of " +
                         scaleText(scale) + ", past the scales from " + scaleRangeText());
    }
    return scale;
}

void planModel(Plan& plan, const Options& o, const Output& out, const GrownToadstool& toadstool,
               ModelMeshes& meshes) {
    const std::string made = ": " + toadstoolText(o.seed, o.generation) + ", ";
    if (isGltf(out.format) && !o.lods.empty()) {
        const double scale = scaleOf(o, meshes, toadstool, o.lods.front(), false);
        std::vector<Mesh> levels = levelsAt(meshes, o, toadstool, scale);
        if (o.smooth) {
            for (Mesh& level : levels) level = smoothNormalsMesh(level);
        }
        std::string counts;
        for (size_t k = 0; k < o.lods.size(); ++k) {
            counts += (k ? ", " : "") + trianglesText(levels[k]) + " at detail " +
                      std::to_string(o.lods[k]);
        }
        const std::string& texture = capTexture(meshes, o, toadstool);
        plan.files.push_back(
            {out.path, gltfLodFile(levelPointers(levels), o.lods, out.format == Format::glb,
                                   software, o.compress, texture)});
        plan.lines.push_back("wrote " + out.path + made + counts);
        for (size_t k = 0; o.split && k < levels.size(); ++k) {
            const std::string path = levelPathFor(out.path, int(k));
            plan.files.push_back({path, gltfFile(levels[k], out.format == Format::glb, software,
                                                 o.compress, texture)});
            plan.lines.push_back("wrote " + path + made + trianglesText(levels[k]) + " at detail " +
                                 std::to_string(o.lods[k]));
        }
        return;
    }
    const bool footed = out.format == Format::stl && o.base == Base::flat;
    const SpotStyle spots = isGltf(out.format) ? gltfSpots(o) : SpotStyle::cut;
    const Mesh& mesh = meshAt(meshes, o, toadstool, scaleOf(o, meshes, toadstool, o.detail, footed),
                              o.detail, spots);
    if (out.format == Format::stl) {
        const Mesh standing = footed ? flatFootMesh(mesh) : mesh;
        plan.files.push_back({out.path, stlFile(standing, software)});
        plan.lines.push_back("wrote " + out.path + made + trianglesText(standing));
        return;
    }
    plan.lines.push_back("wrote " + out.path + made + trianglesText(mesh));
    const Mesh placed = o.origin == Origin::foot ? standingOnFoot(mesh) : mesh;
    const Mesh written = o.smooth ? smoothNormalsMesh(placed) : placed;
    switch (out.format) {
        case Format::obj: {
            // The .mtl is renamed first, so that an .obj that names it never stands without it.
            const std::string mtl = mtlPathFor(out.path);
            plan.files.push_back({mtl, mtlFile(written, software)});
            plan.files.push_back({out.path, objFile(written, fileName(mtl), software, objFrame)});
            plan.lines.push_back("wrote " + mtl + ": materials cap, spots, stem");
            return;
        }
        default:
            plan.files.push_back(
                {out.path, gltfFile(written, out.format == Format::glb, software, o.compress,
                                    capTexture(meshes, o, toadstool))});
    }
}

void planPicture(Plan& plan, const PictureRequest& r, const Output& out, const std::string& png) {
    plan.files.push_back({out.path, png});
    if (r.count == 1) {
        plan.lines.push_back("wrote " + out.path + ": " + toadstoolText(r.seed, r.generation) +
                             ", " + sizeText(r.width, r.height) + " pixels");
        return;
    }
    plan.lines.push_back("wrote " + out.path + ": " + sheetDescription(r));
    const SheetLayout layout = sheetLayout(r.count, r.width, r.height);
    for (int row = 0; row < layout.rows; ++row) {
        std::string seeds;
        for (int i = row * layout.columns; i < std::min(r.count, (row + 1) * layout.columns); ++i) {
            seeds += " " + cellSeedText(r, i);
        }
        plan.lines.push_back("row " + std::to_string(row + 1) + ":" + seeds);
    }
}

// The picture, with a sheet's progress on the terminal unless quiet. A sheet's cells, bands
// and stripes are each as large as the one before: the memory freed of one is kept for the
// next, in this process and in the workers forked from it, not handed back to the system
// and mapped again, which costs page faults and interrupts to every thread.
std::string sheetOrPicture(const Options& o, const PictureRequest& request,
                           const GrownToadstool& toadstool) {
    if (request.count > 1) {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
    }
    Progress progress(o.quiet ? 0 : request.count);
    return pictureFile(request, toadstool,
                       [&](int cell) { progress.cellDone(cell, cellSeed(request, cell)); });
}

// A file that a call writes beside an output: an .obj's .mtl, or a level that --split
// writes, and what it is, as a message names it.
struct Companion {
    std::string path;
    std::string what;
};

std::vector<Companion> companionsOf(const Options& o, const Output& out) {
    std::vector<Companion> companions;
    if (out.format == Format::obj) {
        const std::string mtl = mtlPathFor(out.path);
        companions.push_back({mtl, "the material file " + mtl + " of " + out.path});
    }
    for (size_t k = 0; isGltf(out.format) && o.split && k < o.lods.size(); ++k) {
        const std::string level = levelPathFor(out.path, int(k));
        companions.push_back(
            {level, "level " + std::to_string(k) + " of " + out.path + ", " + level + ","});
    }
    return companions;
}

// Outputs that name one file, by another path or a link, are written once. A file written
// beside one that names the same file as an output or as another such file is a usage
// error: one of the two would be lost.
std::vector<Output> distinctOutputs(const Options& o) {
    std::vector<Output> distinct;
    std::map<std::string, std::string> written;  // each file's identity, and what writes it
    for (const Output& out : o.outputs) {
        if (written.emplace(fileIdentity(out.path), "the output " + out.path).second) {
            distinct.push_back(out);
        }
    }
    for (const Output& out : distinct) {
        for (const Companion& companion : companionsOf(o, out)) {
            const auto [first, added] =
                written.emplace(fileIdentity(companion.path), companion.what);
            if (!added) {
                throw UsageError(companion.what + " names the same file as " + first->second +
                                 ": give the outputs names apart");
            }
        }
    }
    return distinct;
}

void run(const Options& o) {
    if (o.printTraitRanges) {
        std::printf("%s\n", traitRangesJson().c_str());
        return;
    }
    const std::vector<Output> outputs = distinctOutputs(o);
    for (const Output& out : outputs) {
        checkWritable(out.path);
        for (const Companion& companion : companionsOf(o, out)) checkWritable(companion.path);
    }
    // Every output's bytes are made before any file is written, so a failure to make one
    // (no EGL for a picture) leaves every target as it was. Each is made once, and one
    // toadstool serves every output.
    const GrownToadstool toadstool = toadstoolOf(o.seed, o.generation, o.traits);
    const PictureRequest request = pictureRequest(o, software);
    ModelMeshes meshes;
    std::optional<std::string> picture;
    Plan plan;
    for (const Output& out : outputs) {
        if (out.format == Format::png) {
            if (!picture) picture = sheetOrPicture(o, request, toadstool);
            planPicture(plan, request, out, *picture);
        } else {
            planModel(plan, o, out, toadstool, meshes);
        }
    }
    writeFiles(plan.files);
    if (o.printTraits) {
        const TraitValues values = withTraits(traitValuesOf(o.seed, o.generation), o.traits);
        std::printf("%s\n", traitsJson(traitsFrom(values), true).c_str());
        return;
    }
    if (o.quiet) return;
    for (const std::string& line : plan.lines) std::printf("%s\n", line.c_str());
}

// The message with its control characters escaped: the values it quotes are escaped
// already (quoted), but paths and CLI11's own messages repeat what was typed as it was.
std::string printable(const std::string& message) {
    std::string shown;
    for (char c : message) {
        if ((c >= 0 && c < 0x20) || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", program.c_str(), printable(message).c_str());
    return status;
}

int usageError(const std::string& message) {
    return fail(2, message + " (see " + program + " --help)");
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
    CLI::App app{"Writes a seed's toadstool, the one the viewer shows, as glTF, OBJ, STL or PNG.",
                 program};
    Arguments arguments;
    addOptions(app, arguments);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        return usageError(usageMessage(e));
    }
    try {
        const Options options = optionsFrom(arguments);
        std::vector<std::string> given;
        for (const char* name : {"--scale", "--height", "--detail", "--lods", "--split", "--smooth",
                                 "--origin", "--compress", "--texture", "--base", "--size",
                                 "--count", "--jobs", "--transparent"}) {
            if (app.count(name) != 0) given.push_back(name);
        }
        if (app.count("--scale") != 0 && app.count("--height") != 0) {
            throw UsageError("--scale and --height both size the model: give one of them");
        }
        for (const std::string& notice : unusedOptions(options, given)) {
            if (!options.quiet)
                std::fprintf(stderr, "%s: note: %s\n", program.c_str(), notice.c_str());
        }
        run(options);
    } catch (const UsageError& e) {
        return usageError(e.what());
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
