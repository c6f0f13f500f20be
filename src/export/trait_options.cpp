/*
 * Turns the trait settings of a command line into one Traits value. traitsSetBy starts from the
 * preset, lays the trait file over it and then each given option in table order, so the later
 * source wins where two set the same trait. A file or an option is checked alone before it is laid
 * over the rest, which lets the message name its source, and the sum is checked once more at the
 * end. Bad values leave as UsageError, and files that cannot be read as Failure.
 */
#include "export/trait_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "export/options.h"
#include "export/output_file.h"
#include "model/presets.h"
#include "model/shown_text.h"
#include "model/toadstool.h"
#include "model/traits_json.h"
#include "render/failure.h"

namespace zelkrin::internal {

namespace {

// Sets the option's trait from its text, a number, a colour or a count.
void setTrait(Traits& traits, const TraitOption& option, const std::string& text) {
    const std::string name = option.trait;
    // The count is picked out by name first, then the number traits are searched, and any name
    // left over is read as a colour.
    if (name == "spotCount") {
        const std::optional<long long> count = wholeNumber(text, 0, largestSpotCount);
        if (!count) {
            throw UsageError(std::string(option.option) + " must be a whole number from 0 to " +
                             std::to_string(largestSpotCount) + ", not " + quoted(text));
        }
        traits.spotCount = int(*count);
    } else if (const NumberTrait<Traits>* trait = numberTraitNamed(name)) {
        const std::optional<double> value = decimalNumber(text);
        if (!value) {
            throw UsageError(std::string(option.option) + " must be a number, not " + quoted(text));
        }
        traits.*trait->member = *value;
    } else {
        const std::optional<Color> color = colorFromHex(text);
        if (!color) {
            throw UsageError(std::string(option.option) + " must be a colour as #rrggbb, not " +
                             quoted(text));
        }
        // A name that matches no colour trait sets nothing here, so a row of traitOptions() must
        // spell its trait exactly as the model's tables do.
        for (const ColorTrait& trait : colorTraits()) {
            if (name == trait.name) traits.*trait.member = color;
        }
    }
}

// The traits are checked where they come from, so that a message names its option.
Traits checked(const std::string& source, Traits traits) {
    try {
        // Seed 0 and generation 1 only give withTraits something to lay the traits on. Its result
        // is dropped; the call is made for the exception it throws.
        withTraits(traitValuesOf(0, 1), traits);
    } catch (const std::invalid_argument& e) {
        throw UsageError(source + ": " + e.what());
    }
    return traits;
}

Failure unreadable(const std::string& path, const std::string& why) {
    return Failure("cannot read --traits " + path + ": " + why);
}

void checkRegular(const std::string& path, mode_t mode) {
    if (!S_ISREG(mode)) {
        throw unreadable(
            path, "it is " + fileKindText(mode) + ", and a trait file must be a regular file");
    }
}

// The file's text. What is no regular file (a directory, a FIFO, a device) and what cannot
// be opened or read is a failure that says why, found without opening a device or waiting
// on a FIFO; a file larger than traitFileLimit is a usage error, found without reading
// more of it.
std::string fileText(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) throw unreadable(path, std::strerror(errno));
    checkRegular(path, info.st_mode);
    // Checked again on what was opened, which may have changed since.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw unreadable(path, std::strerror(errno));
    const bool known = fstat(fd, &info) == 0;
    // Saved at once, because the close below may overwrite errno before the message is made.
    const int error = errno;
    if (!known || !S_ISREG(info.st_mode)) {
        close(fd);
        if (!known) throw unreadable(path, std::strerror(error));
        // Always throws, since the mode was just found not to be regular. Past this block the
        // descriptor is open on a regular file.
        checkRegular(path, info.st_mode);
    }
    std::string text;
    char chunk[4096];
    ssize_t got;
    // The size is tested before each read, so at most one chunk is taken past the limit. A file of
    // exactly traitFileLimit bytes goes round once more, reads 0 and is accepted; one byte more
    // ends the loop by its size and is refused below.
    while (text.size() <= traitFileLimit && (got = read(fd, chunk, sizeof chunk)) != 0) {
        // A signal came before any data: nothing was read, so the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            throw unreadable(path, std::strerror(error));
        }
        text.append(chunk, size_t(got));
    }
    close(fd);
    if (text.size() > traitFileLimit) {
        throw UsageError("--traits " + path + " is larger than a trait file may be, " +
                         std::to_string(traitFileLimit) + " bytes");
    }
    return text;
}

Traits traitFile(const std::string& path) {
    // Without this an empty path would fail in stat and be reported as an unreadable file, not as
    // a usage error.
    if (path.empty()) throw UsageError("--traits must name a trait file, not ''");
    const std::string text = fileText(path);
    Traits traits;
    try {
        traits = traitsFromJson(text);
    } catch (const std::invalid_argument& e) {
        throw UsageError("--traits " + path + ": " + e.what());
    }
    return checked("--traits " + path, traits);
}

}  // namespace

const std::vector<TraitOption>& traitOptions() {
    // The order of the rows matters twice: row k belongs to optionTexts[k], and later rows are
    // laid over earlier ones.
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
    // Only a number trait has a range to add, so the other meanings stand alone.
    if (!trait) return option.meaning;
    return std::string(option.meaning) + ", " + numberText(trait->low, trait->kept) + " to " +
           numberText(trait->high, trait->kept);
}

Traits traitsSetBy(const TraitSources& sources) {
    Traits traits;
    if (sources.preset) {
        try {
            traits = traitsFromJson(presetNamed(*sources.preset).json);
        } catch (const std::invalid_argument& e) {
            throw UsageError("--preset " + shownWord(*sources.preset, '\'') + ": " + e.what());
        }
    }
    if (sources.traitsFile) traits = overlaid(traits, traitFile(*sources.traitsFile));
    const std::vector<TraitOption>& options = traitOptions();
    for (size_t k = 0; k < options.size(); ++k) {
        // Indexed without a size check: the caller must supply one entry, given or not, for each
        // row of traitOptions().
        const std::optional<std::string>& text = sources.optionTexts[k];
        if (!text) continue;
        // Holds this option's trait alone, so a refusal cannot come from a value that the preset
        // or the file set.
        Traits one;
        setTrait(one, options[k], *text);
        const std::string source = std::string(options[k].option) + " " + shownWord(*text, '\'');
        traits = overlaid(traits, checked(source, one));
    }
    // Covers the traits in combination, and the preset's own, which were parsed above but not yet
    // checked.
    return checked("the traits set", traits);
}

}  // namespace zelkrin::internal
