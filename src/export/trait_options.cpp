/*
 * Merges the traits that a call sets into one Traits, from a preset, a trait file and single
 * options. traitsSetBy drives it: setTrait parses each option's text into an otherwise empty
 * Traits, which is checked alone and then laid over what came before. A bad value ends as a
 * UsageError that names its source, an unreadable trait file as a Failure. The table of
 * traitOptions ties each option to its trait and to its place in optionTexts.
 */
#include "export/trait_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export/options.h"
#include "model/presets.h"
#include "model/toadstool.h"
#include "model/traits_json.h"
#include "render/failure.h"

namespace zelkrin::internal {

namespace {

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Sets the option's trait from its text, a number, a colour or a count.
void setTrait(Traits& traits, const TraitOption& option, const std::string& text) {
    const std::string name = option.trait;
    if (name == "spotCount") {
        char* end = nullptr;
        const long count = std::strtol(text.c_str(), &end, 10);
        // Overflow needs no errno test: strtol clamps to the ends of long, which the range
        // refuses. In "12x" the parse stops at the x, so *end is not the terminator and the text
        // is refused.
        if (text.empty() || *end != '\0' || count < 0 || count > largestSpotCount) {
            throw UsageError(std::string(option.option) + " must be a whole number from 0 to " +
                             std::to_string(largestSpotCount) + ", not " + quoted(text));
        }
        traits.spotCount = int(count);
    } else if (const NumberTrait<Traits>* trait = numberTraitNamed(name)) {
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it, so a value left by an earlier
        // call would refuse a good number.
        errno = 0;
        const double value = std::strtod(text.c_str(), &end);
        // strtod reads "inf" and "nan" without an error, hence the isfinite test. Whether the
        // number suits the trait is left to checked.
        if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) {
            throw UsageError(std::string(option.option) + " must be a number, not " + quoted(text));
        }
        traits.*trait->member = value;
    } else {
        const std::optional<Color> color = colorFromHex(text);
        if (!color) {
            throw UsageError(std::string(option.option) + " must be a colour as #rrggbb, not " +
                             quoted(text));
        }
        // A trait that is neither the spot count nor a number must be named in colorTraits(),
        // since a name without a match sets nothing.
        for (const ColorTrait& trait : colorTraits()) {
            if (name == trait.name) traits.*trait.member = color;
        }
    }
}

// The traits are checked where they come from, so that a message names its option.
Traits checked(const std::string& source, Traits traits) {
    try {
        // Called only for the exception it throws on a bad trait. Seed 0 and generation 1 merely
        // supply values to lay the traits over, and the result is dropped.
        withTraits(traitValuesOf(0, 1), traits);
    } catch (const std::invalid_argument& e) {
        throw UsageError(source + ": " + e.what());
    }
    return traits;
}

// The file's text; a file that cannot be opened or read (a directory among them) is a
// failure that says why.
std::string fileText(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw Failure("cannot read --traits " + path + ": " + std::strerror(errno));
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    // fread returns 0 both at the end and on an error, so ferror tells them apart. errno is saved
    // before fclose can change it.
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0) throw Failure("cannot read --traits " + path + ": " + std::strerror(error));
    return text;
}

Traits traitFile(const std::string& path) {
    const std::string text = fileText(path);
    Traits traits;
    try {
        traits = traitsFromJson(text);
    } catch (const std::invalid_argument& e) {
        throw UsageError("--traits " + path + ": " + e.what());
    }
    // Checked before it is merged, so that a refused trait is reported with the file's path.
    return checked("--traits " + path, traits);
}

}  // namespace

const std::vector<TraitOption>& traitOptions() {
    // The order matters: row k takes its text from optionTexts[k], so a row added or moved here
    // must be matched where those texts are filled in.
    static const std::vector<TraitOption> options = {
        {"--cap-color", "capColor", "the cap's colour, as #c8102e"},
        {"--spot-color", "spotColor", "the spots' colour (default: white)"},
        {"--stem-color", "stemColor", "the stem's colour (default: white)"},
        {"--spots", "spotCount", "the number of spots (default: the seed's 5)"},
        {"--cap-width", "capWidth", "how wide the cap is"},
        {"--cap-height", "capHeight", "how high the cap's dome rises"},
        {"--stem-swell", "stemSwell", "how much the stem's shoulder swells"},
    };
    return options;
}

std::string traitOptionHelp(const TraitOption& option) {
    const NumberTrait<Traits>* trait = numberTraitNamed(option.trait);
    // Without a number trait there is no range to print, so the meaning stands alone.
    if (!trait) return option.meaning;
    return std::string(option.meaning) + ", " + numberText(trait->low, trait->kept) + " to " +
           numberText(trait->high, trait->kept);
}

Traits traitsSetBy(const TraitSources& sources) {
    Traits traits;
    if (!sources.preset.empty()) {
        try {
            traits = traitsFromJson(presetNamed(sources.preset).json);
        } catch (const std::invalid_argument& e) {
            throw UsageError("--preset " + sources.preset + ": " + e.what());
        }
    }
    if (!sources.traitsFile.empty()) traits = overlaid(traits, traitFile(sources.traitsFile));
    const std::vector<TraitOption>& options = traitOptions();
    for (size_t k = 0; k < options.size(); ++k) {
        // optionTexts must hold a text for each row of the table, as the index is not checked.
        const std::string& text = sources.optionTexts[k];
        if (text.empty()) continue;
        // Holding this option alone, `one` lets checked blame the right option, not a trait from
        // the preset or the file.
        Traits one;
        setTrait(one, options[k], text);
        traits = overlaid(traits, checked(std::string(options[k].option) + " " + text, one));
    }
    // The preset's traits go through checked only here, merged with the rest.
    return checked("the traits set", traits);
}

}  // namespace zelkrin::internal
