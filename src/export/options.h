// The exporter's command line: its values, their defaults and limits, and their parsing.
#pragma once

#include <zelkrin/limits.h>
#include <zelkrin/mesh.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/traits.h"
#include "render/picture.h"

namespace zelkrin::internal {

using zelkrin::Base;
using zelkrin::Origin;

enum class Format { glb, gltf, obj, stl, png };

bool isGltf(Format format);

// Half the hardware threads, rounded up: measured on 15 cores, the sheet's other work (its
// labels, its bands and their deflating) wants the rest, and more workers each pay their
// own start.
int defaultJobs();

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
    std::optional<double> toadstoolHeight;  // --height: a model's, foot to apex, in place of scale
    int detail = defaultDetail;
    std::vector<int> lods;          // a glTF's levels of detail, finest first; none by default
    int jobs = defaultJobs();       // a contact sheet's worker processes and deflating threads
    bool quiet = false;             // no line for each file written, no progress, no note
    bool transparent = false;       // a .png's background transparent, not black
    bool compress = false;          // a glTF compressed for the web
    bool smooth = false;            // glTF and OBJ with normals shared across facets
    bool split = false;             // --lods' levels also written one file each
    int textureSize = 0;            // a glTF's spots painted by a texture this size; 0 for none
    Base base = Base::flat;         // an STL's foot
    Origin origin = Origin::foot;   // a glTF's or OBJ's origin
    Traits traits;                  // set in place of the seed's, in every output
    bool printTraits = false;       // the toadstool's traits as JSON on standard output
    bool printTraitRanges = false;  // each trait's range as JSON on standard output, and no more
    std::vector<Output> outputs;
};

// A usage error, reported once at the program's edge (exit status 2).
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

constexpr int sizeLimit = 16384;  // a side of a picture or a sheet
constexpr int countLimit = 4096;  // cells of a sheet
constexpr int jobsLimit = 1024;
constexpr std::size_t traitFileLimit = 1 << 20;  // bytes of a --traits file, 1 MiB

// A value given on the command line as a message quotes it: between single quotes, with
// what a terminal would act on escaped, and cut where it is long (quotedText).
std::string quoted(const std::string& text);

// A whole number in decimal digits within [low, high], spaces around it ignored, or nothing.
std::optional<long long> wholeNumber(const std::string& text, long long low, long long high);

// A number in decimal, as 2, -0.5, .5 or 1e-3, spaces around it ignored, or nothing for
// any other text (hexadecimal, inf, nan) and for one past double's range.
std::optional<double> decimalNumber(const std::string& text);

// Each throws UsageError naming the option and the value, an empty one among them. Spaces
// around a number are ignored; the x of a size and the extension of a file name may be
// upper case.
std::uint32_t parseSeed(const std::string& text);
int parseGeneration(const std::string& text);
void parseSize(const std::string& text, int& width, int& height);
int parseCount(const std::string& text);
int parseJobs(const std::string& text);
double parseScale(const std::string& text);
double parseHeight(const std::string& text);
int parseDetail(const std::string& text);
int parseTextureSize(const std::string& text);
std::vector<int> parseLods(const std::string& text);
Base parseBase(const std::string& text);
Origin parseOrigin(const std::string& text);
std::string originText(Origin origin);
std::string baseText(Base base);
std::string lodsText(const std::vector<int>& details);  // "256,64,16"
Format formatOf(const std::string& path);

// The material file beside an .obj: the same name with .mtl.
std::string mtlPathFor(const std::string& objPath);

// The file of level `level` of --lods beside its glTF, as --split writes it: game.glb's
// first is game_LOD0.glb.
std::string levelPathFor(const std::string& gltfPath, int level);

// What the picture of a call is to show; `software` names the program in the file.
PictureRequest pictureRequest(const Options& options, const std::string& software);

// The options among `given` that none of the outputs uses, each as a line saying so: they
// are accepted, and the call does what it would do without them.
std::vector<std::string> unusedOptions(const Options& options,
                                       const std::vector<std::string>& given);

// Checks what no single option can: at least one output (or --print-traits), a contact sheet that
// fits the size limit, and .obj names whose .mtl an mtllib line can name.
void checkCombination(const Options& options);

}  // namespace zelkrin::internal
