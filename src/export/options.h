// The exporter's command line: its values, their defaults and limits, and their parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/file_mesh.h"

namespace zelkrin {

enum class Format { glb, gltf, obj, png };

struct Output {
    std::string path;
    Format format;
};

struct Options {
    std::uint32_t seed = 0;
    int generation = 1;
    int width = 640;
    int height = 480;
    int count = 1;
    double scale = 1.0;
    int jobs = 0;        // worker threads for a contact sheet; 0: one per hardware thread
    bool quiet = false;  // no line for each file written
    std::vector<Output> outputs;
};

// A usage error, reported once at the program's edge (exit status 2).
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

constexpr int sizeLimit = 16384;
constexpr int countLimit = 1024;
constexpr int jobsLimit = 1024;

// Each throws UsageError naming the option and the value. Spaces around a number are
// ignored; the x of a size and the extension of a file name may be upper case.
std::uint32_t parseSeed(const std::string& text);
int parseGeneration(const std::string& text);
void parseSize(const std::string& text, int& width, int& height);
int parseCount(const std::string& text);
int parseJobs(const std::string& text);
double parseScale(const std::string& text);
Format formatOf(const std::string& path);

// The material file beside an .obj: the same name with .mtl.
std::string mtlPathFor(const std::string& objPath);

// "seed S, generation N", as every line and picture names the toadstool.
std::string describe(const Options& options);

// "WxH".
std::string sizeText(int width, int height);

// The seed of a contact sheet's cell: the seeds run on from --seed, wrapping at 2^32.
std::uint32_t cellSeed(const Options& options, int cell);

// Checks what no single option can: at least one output, --count only with pictures, a
// contact sheet that fits the size limit, and .obj names whose .mtl an mtllib line can name.
void checkCombination(const Options& options);

}  // namespace zelkrin
