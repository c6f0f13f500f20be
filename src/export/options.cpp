/*
 * Turns the text of command-line options into checked values, and then checks the values together.
 * A numeric option goes through trimmed and then wholeNumber or decimalNumber, which return
 * nothing for bad text; the parse function around them adds the option's own limits and turns a
 * failure into a UsageError that quotes the text as given. checkCombination and unusedOptions work
 * on a filled Options: the first throws for a call that cannot be carried out, the second only
 * returns notes. No state is kept between calls.
 */
#include "export/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "export/option_uses.h"
#include "export/output_file.h"
#include "mesh/file_mesh.h"
#include "mesh/spot_texture.h"
#include "model/shown_text.h"
#include "render/contact_sheet.h"

namespace zelkrin::internal {

namespace {

// The cast matters: std::isspace is undefined for a negative char, which a byte of UTF-8 text can
// be.
bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Spaces around a number, as a shell quote leaves them, are not part of it.
std::string trimmed(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    // The search from the back gives the end of the text to keep. In text of spaces alone, first
    // is the end and last the beginning, so first < last fails and the result is empty.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The option's value that one of two words names, in any case.
template <typename T>
T choiceOf(const std::string& option, const std::string& text, T first, const char* firstWord,
           T second, const char* secondWord) {
    // Only the comparison uses the trimmed, lower-case word; the message quotes the text as it was
    // typed.
    const std::string word = lowerCase(trimmed(text));
    if (word == firstWord) return first;
    if (word == secondWord) return second;
    throw UsageError(option + " must be " + firstWord + " or " + secondWord + ", not " +
                     quoted(text));
}

// The value of an option that counts from 1 to `limit`.
int countOf(const std::string& option, const std::string& text, int limit) {
    const auto value = wholeNumber(text, 1, limit);
    if (!value) {
        throw UsageError(option + " must be a whole number from 1 to " + std::to_string(limit) +
                         ", not " + quoted(text));
    }
    return int(*value);
}

}  // namespace

std::string quoted(const std::string& text) {
    return quotedText(text, '\'');
}

std::optional<long long> wholeNumber(const std::string& text, long long low, long long high) {
    const std::string digits = trimmed(text);
    // Eighteen digits always fit a long long, so stoll below cannot overflow and throw. Leading
    // zeros count towards the eighteen. The loop that follows refuses signs too, so "+5" is no
    // whole number here.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const long long value = std::stoll(digits);
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(const std::string& text) {
    const std::string number = trimmed(text);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The text is checked by hand before strtod sees it, because strtod would also take
    // hexadecimal, inf and nan. digits counts those on both sides of the point but not the
    // exponent's, so "5." and ".5" pass while "." and ".e3" do not.
    size_t k = 0, digits = 0;
    if (k < number.size() && (number[k] == '+' || number[k] == '-')) ++k;
    for (; k < number.size() && isDigit(number[k]); ++k) ++digits;
    if (k < number.size() && number[k] == '.') {
        for (++k; k < number.size() && isDigit(number[k]); ++k) ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (k < number.size() && (number[k] == 'e' || number[k] == 'E')) {
        ++k;
        if (k < number.size() && (number[k] == '+' || number[k] == '-')) ++k;
        if (k == number.size() || !isDigit(number[k])) return std::nullopt;
        while (k < number.size() && isDigit(number[k])) ++k;
    }
    if (k != number.size()) return std::nullopt;
    // strtod sets errno on a range error but never clears it, so an older error would otherwise
    // refuse a good number.
    errno = 0;
    const double value = std::strtod(number.c_str(), nullptr);
    if (errno != 0) return std::nullopt;
    return value;
}

int defaultJobs() {
    // hardware_concurrency may return 0 when the number is unknown; max then makes it 1. With 15
    // threads the result is 8.
    return std::max(1, (int(std::thread::hardware_concurrency()) + 1) / 2);
}

std::uint32_t parseSeed(const std::string& text) {
    const auto value = wholeNumber(text, 0, 4294967295LL);
    if (!value)
        throw UsageError("--seed must be a whole number from 0 to 4294967295, not " + quoted(text));
    return std::uint32_t(*value);
}

int parseGeneration(const std::string& text) {
    return countOf("--generation", text, lastGeneration);
}

void parseSize(const std::string& text, int& width, int& height) {
    // Lower-casing keeps the length, so the position found also fits the original text. In
    // "640x480x2" the first x splits, and "480x2" is then refused as a number.
    const size_t x = lowerCase(text).find('x');
    const auto w =
        x == std::string::npos ? std::nullopt : wholeNumber(text.substr(0, x), 1, sizeLimit);
    const auto h =
        x == std::string::npos ? std::nullopt : wholeNumber(text.substr(x + 1), 1, sizeLimit);
    if (!w || !h) {
        throw UsageError("--size must be WIDTHxHEIGHT with each side from 1 to " +
                         std::to_string(sizeLimit) + ", not " + quoted(text));
    }
    // Written only once both sides are valid, so a throw leaves the caller's width and height
    // untouched.
    width = int(*w);
    height = int(*h);
}

int parseCount(const std::string& text) {
    return countOf("--count", text, countLimit);
}

int parseJobs(const std::string& text) {
    return countOf("--jobs", text, jobsLimit);
}

int parseDetail(const std::string& text) {
    const auto value = wholeNumber(text, smallestDetail, largestDetail);
    if (!value) {
        throw UsageError("--detail must be a whole number from " + detailRangeText() + ", not " +
                         quoted(text));
    }
    return int(*value);
}

int parseTextureSize(const std::string& text) {
    const auto value = wholeNumber(text, smallestTextureSize, largestTextureSize);
    // The order matters: the value must exist and lie in the range before it is read and cast to
    // int. isUsableTextureSize can then refuse a size within the range.
    if (!value || !isUsableTextureSize(int(*value))) {
        throw UsageError("--texture must be " + textureSizeRangeText() + ", not " + quoted(text));
    }
    return int(*value);
}

std::vector<int> parseLods(const std::string& text) {
    std::vector<int> details;
    bool wellFormed = true;
    // With <= an empty text or a trailing comma still yields one last, empty piece, which
    // wholeNumber refuses. For "256,64,16", nine characters long, start goes 0, 4, 7 and then 10,
    // which ends the loop.
    for (size_t start = 0; wellFormed && start <= text.size();) {
        const size_t comma = std::min(text.find(',', start), text.size());
        // The bound only keeps the value within an int; levelsFault judges the details as a list
        // afterwards.
        const auto value = wholeNumber(text.substr(start, comma - start), 0, 1 << 30);
        wellFormed = value.has_value();
        if (value) details.push_back(int(*value));
        start = comma + 1;
    }
    if (!wellFormed || !levelsFault(details).empty()) {
        throw UsageError("--lods must be two to " + std::to_string(largestLevelCount) +
                         " details from " + detailRangeText() +
                         ", each coarser than the one before (as 256,64,16), not " + quoted(text));
    }
    return details;
}

std::string lodsText(const std::vector<int>& details) {
    std::string text;
    for (int detail : details) text += (text.empty() ? "" : ",") + std::to_string(detail);
    return text;
}

bool isGltf(Format format) {
    return format == Format::glb || format == Format::gltf;
}

double parseScale(const std::string& text) {
    const std::optional<double> value = decimalNumber(text);
    // Past these the positions lose the toadstool's detail to float's range and rounding.
    if (!value || !isUsableScale(*value)) {
        throw UsageError("--scale must be a number from " + scaleRangeText() + ", not " +
                         quoted(text));
    }
    return *value;
}

double parseHeight(const std::string& text) {
    const std::optional<double> value = decimalNumber(text);
    // Zero is refused along with negative numbers; the only upper limit here is double's own
    // range.
    if (!value || !(*value > 0)) {
        throw UsageError("--height must be a positive number, not " + quoted(text));
    }
    return *value;
}

Format formatOf(const std::string& path) {
    // A dot before the last slash belongs to a directory: "out.d/cap" has no extension, and the
    // message then quotes the whole path.
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash)
            ? ""
            : lowerCase(path.substr(dot));
    if (extension == ".glb") return Format::glb;
    if (extension == ".gltf") return Format::gltf;
    if (extension == ".obj") return Format::obj;
    if (extension == ".stl") return Format::stl;
    if (extension == ".png") return Format::png;
    throw UsageError("unknown output format " +
                     quoted(extension.empty() ? path : path.substr(dot)) + " of " + quoted(path) +
                     ": the known ones are .glb, .gltf, .obj, .stl and .png");
}

std::string levelPathFor(const std::string& gltfPath, int level) {
    // The path must have an extension, as one that formatOf accepted does: with no dot found,
    // substr(dot) throws std::out_of_range.
    const size_t dot = gltfPath.rfind('.');
    return gltfPath.substr(0, dot) + "_LOD" + std::to_string(level) + gltfPath.substr(dot);
}

std::string mtlPathFor(const std::string& objPath) {
    // Cuts four characters whatever their case, so Cap.OBJ gives Cap.mtl. The path must be one
    // that formatOf took for an .obj.
    return objPath.substr(0, objPath.size() - 4) + ".mtl";
}

void checkObjName(const std::string& objPath) {
    const std::string mtl = mtlPathFor(objPath);
    // Only the file name counts; spaces in the directories before it are allowed.
    const std::string name = fileName(mtl);
    if (std::any_of(name.begin(), name.end(), isSpace)) {
        throw UsageError("an .obj name may hold no space: its material file " + quoted(name) +
                         " would be named on an mtllib line, which Blender, assimp and "
                         "tinyobjloader split at spaces");
    }
}

Base parseBase(const std::string& text) {
    return choiceOf("--base", text, Base::flat, "flat", Base::round, "round");
}

Origin parseOrigin(const std::string& text) {
    return choiceOf("--origin", text, Origin::foot, "foot", Origin::centre, "centre");
}

std::string originText(Origin origin) {
    // These are the words that parseOrigin reads, so the text can be parsed back.
    return origin == Origin::foot ? "foot" : "centre";
}

std::string baseText(Base base) {
    return base == Base::flat ? "flat" : "round";
}

PictureRequest pictureRequest(const Options& o, const std::string& software) {
    // The values go by position, and several neighbours are plain ints, so a swapped pair would
    // still compile.
    return {o.seed, o.generation, o.width,       o.height, o.count,
            o.jobs, software,     o.transparent, o.traits};
}

std::vector<std::string> unusedOptions(const Options& o, const std::vector<std::string>& given) {
    std::vector<std::string> notices;
    for (const OptionUse& use : optionUses()) {
        // The names in given must be spelled as in the table, with their dashes. The loop runs
        // over the table, so notes come in its order, and an option given twice gets one note.
        if (isUsed(use, o) || std::find(given.begin(), given.end(), use.option) == given.end())
            continue;
        notices.push_back(use.option + " has no effect on these outputs: " + use.unusedReason);
    }
    return notices;
}

void checkCombination(const Options& options) {
    if (options.outputs.empty() && !options.printTraits && !options.printTraitRanges) {
        throw UsageError("no output file given (for example cap.glb)");
    }
    for (const Output& output : options.outputs) {
        if (output.format == Format::obj) checkObjName(output.path);
    }
    // parseSize already holds a single picture to sizeLimit, so only several cells can add up to
    // more.
    if (options.count == 1) return;
    const SheetLayout layout = sheetLayout(options.count, options.width, options.height);
    if (layout.width() > sizeLimit || layout.height() > sizeLimit) {
        throw UsageError("--count " + std::to_string(options.count) + " of " +
                         std::to_string(options.width) + "x" + std::to_string(options.height) +
                         " cells makes a sheet of " + std::to_string(layout.width()) + "x" +
                         std::to_string(layout.height()) + ", over " + std::to_string(sizeLimit) +
                         " on a side");
    }
}

}  // namespace zelkrin::internal
