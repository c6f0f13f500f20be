/*
 * Turns the command line into a Call. callOf binds CLI11's options to the fields of one Arguments
 * object, lets CLI11 parse into it, and then optionsFrom makes the finished Options from it.
 * Option texts with a check pass through the parsers the program has for them, wrapped as CLI11
 * validators that also rewrite the text into a form CLI11 can convert. Failures leave as
 * UsageError whichever side finds them: CLI11's parse errors are translated, and the parsers' own
 * messages are kept. The help is composed from the same defaults, limits and table of option uses
 * that the parsing works with.
 */
#include "export/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <type_traits>

#include "export/option_uses.h"
#include "export/program.h"
#include "export/trait_options.h"
#include "mesh/file_mesh.h"
#include "mesh/spot_texture.h"
#include "model/presets.h"
#include "render/picture.h"

namespace zelkrin::internal {

namespace {

// A check of an option's text by one of the parsers, which hands CLI11 the text it
// converts to the option's type: the parser's own, without spaces or an upper-case X.
template <typename T>
CLI::Validator checkedBy(std::function<T(const std::string&)> parse,
                         std::function<std::string(const T&)> canonical) {
    // The canonical text must be readable a second time: CLI11 converts it to the bound field's
    // type, or, where the field is a string, optionsFrom gives it to the same parser again.
    return CLI::Validator(
        [parse, canonical](std::string& text) {
            try {
                text = canonical(parse(text));
                // CLI11 takes an empty result as success and any other text as the reason for
                // refusal, so a UsageError must become text here to be reported as a validation
                // failure of this option.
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
        // Six fixed decimals, as std::to_string gives, would lose small values: 0.0000001 would
        // become 0.000000. With %a, 0.5 becomes 0x1p-1 and nothing is rounded. A double needs
        // fewer than 30 characters in this form, so 40 hold it with its terminator.
        std::snprintf(text, sizeof text, "%a", value);
        return text;
    } else {
        return std::to_string(value);
    }
}

// T follows from the parser's return type, so a call names just the parser, and the canonical text
// is chosen for that same type.
template <typename T>
CLI::Validator checkedNumber(T (*parse)(const std::string&)) {
    return checkedBy<T>(parse, [](const T& value) { return exactText(value); });
}

// The sides of --size as CLI11 converts them: "WxH".
struct PictureSize {
    int width;
    int height;
};

// CLI11 converts to a type of the program's own through its stream operator. The separator is read
// but not compared, because checkedSize has already parsed the text and rewritten it: 640x480
// gives 640, then x, then 480.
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

// Where parsing puts its results. CLI11 keeps references to these fields from addOptions until the
// parse, so the object must stay in place between them. An empty optional, or an empty lods, base
// or origin, means that the option was not given. Options that need no such distinction or later
// conversion are bound directly to the fields of options.
struct Arguments {
    std::optional<std::uint32_t> seed;
    std::optional<double> height;
    std::string lods;
    std::string base;
    std::string origin;
    PictureSize size;
    // The vector has its full length from the start, one empty slot for each trait option, because
    // addTraitOptions binds CLI11 to the elements themselves. Growing it afterwards could move
    // them and leave those references dangling.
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
        // Affects only the placeholder shown in the help. The trait texts get no check here; they
        // stay as typed until optionsFrom hands them to traitsSetBy.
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
    // The fallback appears in the help alone and is not written to text. Without the option text
    // stays empty, and optionsFrom then leaves the default already in Options.
    app.add_option(name, text, meaning + " (default: " + wordOf(fallback) + ")")
        ->type_name(words)
        ->transform(checkedBy<T>(parse, [wordOf](const T& value) { return wordOf(value); }));
}

// The options that only some outputs use, those that use the same outputs on one line, with
// the outputs beside them.
std::string optionUsesText() {
    std::vector<std::pair<std::string, std::vector<OutputKind>>> lines;
    for (const OptionUse& use : optionUses()) {
        // The user lists are compared element by element, so the same outputs in another order
        // would start a line of their own. Lines keep the order in which their first option
        // appears in the table.
        const auto same = std::find_if(lines.begin(), lines.end(),
                                       [&](const auto& line) { return line.second == use.users; });
        if (same == lines.end()) {
            lines.emplace_back(use.option, use.users);
        } else {
            same->first += ", " + use.option;
        }
    }
    // Measured after the grouping, since joining options lengthens a line. The longest line gets
    // two spaces before its outputs, and the subtraction below cannot go under two: with a width
    // of 20, a line of 12 characters gets 20 + 2 - 12 = 10.
    size_t width = 0;
    for (const auto& line : lines) width = std::max(width, line.first.size());
    std::string text;
    for (const auto& line : lines) {
        text += "  " + line.first + std::string(width + 2 - line.first.size(), ' ') +
                outputKindsText(line.second) + "\n";
    }
    return text;
}

void addOptions(CLI::App& app, Arguments& a) {
    Options& o = a.options;
    // Must come before the parse: optionsFrom copies the size back unconditionally, so without
    // --size these defaults are what it copies.
    a.size = {o.width, o.height};
    // The defaults shown are read from the Options that the parse will overwrite, so the help
    // texts have to be composed before it.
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
    // Bound to an optional, so that a height not given stays distinct from every number. Its clash
    // with --scale is found in callOf.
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
    // The check proves the list and stores it as text; optionsFrom parses that text again to get
    // the numbers.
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
    // Not marked as required, so a call without files parses too, as --print-trait-ranges needs.
    // Being positional, the files may stand between options, as the third example in the footer
    // shows.
    app.add_option("OUTPUT", a.outputs,
                   "files to write; the extension picks the format: .glb, .gltf, .obj (with a "
                   ".mtl of the same name beside it), .stl (millimetres, Z up), .png")
        ->type_name("FILE");
    app.set_version_flag("--version", software);
    app.footer(
        "An option that none of the outputs uses is accepted with a note on standard\n"
        "error; each of these is used only by the outputs beside it:\n" +
        optionUsesText() +
        "\n"
        "Examples:\n"
        "  zelkrin-export --seed 1766397600 cap.glb cap.obj\n"
        "  zelkrin-export --seed 1766397600 --generation 3 --size 1280x960 third.png\n"
        "  zelkrin-export --seed 1766397600 --lods 256,64,16 game.glb --detail 128 print.stl\n"
        "  zelkrin-export --seed 100 --count 16 --size 320x240 sheet.png");
}

Options optionsFrom(Arguments& a) {
    // The copy brings along the defaults and whatever CLI11 wrote directly; the lines below add
    // the fields that were held apart in Arguments.
    Options o = a.options;
    // The clock's seconds are reduced to 32 bits, the range that --seed accepts.
    o.seed = a.seed.value_or(std::uint32_t(std::time(nullptr)));
    o.width = a.size.width;
    o.height = a.size.height;
    if (!a.lods.empty()) o.lods = parseLods(a.lods);
    if (!a.base.empty()) o.base = parseBase(a.base);
    if (!a.origin.empty()) o.origin = parseOrigin(a.origin);
    o.toadstoolHeight = a.height;
    o.traits = traitsSetBy(a.traits);
    for (const std::string& path : a.outputs) o.outputs.push_back({path, formatOf(path)});
    // Stands last because it judges the options together, so traits, outputs and their formats
    // must already be filled in.
    checkCombination(o);
    return o;
}

// CLI11 names the option before its message; the checks' own messages name it already.
std::string usageMessage(const CLI::ParseError& e) {
    const std::string message = e.what();
    // The first separator is the one after the option's name; a check's own message may contain
    // further ones, which stay in the text.
    const size_t colon = message.find(": ");
    if (colon == std::string::npos) return message;
    const std::string option = message.substr(0, colon);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return option + " is given more than once";
    // Skips the name, the colon and the space, so "--seed: text" becomes "text".
    if (dynamic_cast<const CLI::ValidationError*>(&e)) return message.substr(colon + 2);
    return message;
}

}  // namespace

std::optional<Call> callOf(int argc, char** argv) {
    CLI::App app{"Writes a seed's toadstool, the one the viewer shows, as glTF, OBJ, STL or PNG.",
                 program};
    Arguments arguments;
    addOptions(app, arguments);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 leaves parse by an exception for --help and --version too, with exit code 0.
        // app.exit prints the answer, and the empty result tells the caller to stop without an
        // error.
        if (e.get_exit_code() == 0) {
            app.exit(e);
            return std::nullopt;
        }
        throw UsageError(usageMessage(e));
    }
    // Outside the try block, so a UsageError from optionsFrom reaches the caller with its message
    // unchanged.
    Call call{optionsFrom(arguments), {}};
    std::vector<std::string> given;
    for (const OptionUse& use : optionUses()) {
        // Counts appearances on the command line, not changed values, so an option given with its
        // default value is noted too. CLI11 throws for a name it does not know, so every option in
        // the table of uses must also be added in addOptions.
        if (app.count(use.option) != 0) given.push_back(use.option);
    }
    // The values cannot show this clash, because scale holds a default even when --scale is
    // absent; the counts can.
    if (app.count("--scale") != 0 && app.count("--height") != 0) {
        throw UsageError("--scale and --height both size the model: give one of them");
    }
    call.notes = unusedOptions(call.options, given);
    return call;
}

}  // namespace zelkrin::internal
