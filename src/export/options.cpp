#include "export/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "export/contact_sheet.h"
#include "export/toadstool_mesh.h"

namespace zelkrin {

namespace {

// A whole decimal number in [low, high], or nothing.
std::optional<long long> wholeNumber(const std::string& text, long long low, long long high) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const long long value = std::stoll(text);
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

std::uint32_t parseSeed(const std::string& text) {
    const auto value = wholeNumber(text, 0, 4294967295LL);
    if (!value)
        throw UsageError("--seed must be a whole number from 0 to 4294967295, not " + quoted(text));
    return std::uint32_t(*value);
}

int parseGeneration(const std::string& text) {
    const auto value = wholeNumber(text, 1, generationLimit);
    if (!value) {
        throw UsageError("--generation must be a whole number from 1 to " +
                         std::to_string(generationLimit) + ", not " + quoted(text));
    }
    return int(*value);
}

void parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    const auto w =
        x == std::string::npos ? std::nullopt : wholeNumber(text.substr(0, x), 1, sizeLimit);
    const auto h =
        x == std::string::npos ? std::nullopt : wholeNumber(text.substr(x + 1), 1, sizeLimit);
    if (!w || !h) {
        throw UsageError("--size must be WIDTHxHEIGHT with each side from 1 to " +
                         std::to_string(sizeLimit) + ", not " + quoted(text));
    }
    width = int(*w);
    height = int(*h);
}

int parseCount(const std::string& text) {
    const auto value = wholeNumber(text, 1, countLimit);
    if (!value) {
        throw UsageError("--count must be a whole number from 1 to " + std::to_string(countLimit) +
                         ", not " + quoted(text));
    }
    return int(*value);
}

double parseScale(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double value = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0.0 ||
        value > 1e30) {
        throw UsageError("--scale must be a positive number, not " + quoted(text));
    }
    return value;
}

Format formatOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? ""
                                                                                : path.substr(dot);
    if (extension == ".glb") return Format::glb;
    if (extension == ".gltf") return Format::gltf;
    if (extension == ".obj") return Format::obj;
    if (extension == ".png") return Format::png;
    throw UsageError("unknown output format " + quoted(extension.empty() ? path : extension) +
                     " of " + quoted(path) + ": the known ones are .glb, .gltf, .obj and .png");
}

void checkCombination(const Options& options) {
    if (options.outputs.empty()) throw UsageError("no output file given (for example cap.glb)");
    if (options.count == 1) return;
    for (const Output& output : options.outputs) {
        if (output.format != Format::png) {
            throw UsageError("--count makes a contact sheet, which only a .png can hold, not " +
                             quoted(output.path));
        }
    }
    const SheetLayout layout = sheetLayout(options.count, options.width, options.height);
    if (layout.width() > sizeLimit || layout.height() > sizeLimit) {
        throw UsageError("--count " + std::to_string(options.count) + " of " +
                         std::to_string(options.width) + "x" + std::to_string(options.height) +
                         " cells makes a sheet of " + std::to_string(layout.width()) + "x" +
                         std::to_string(layout.height()) + ", over " + std::to_string(sizeLimit) +
                         " on a side");
    }
}

}  // namespace zelkrin
