// libFuzzer target for the meshes and their files: the bytes choose a seed, a generation,
// traits (as a trait file's JSON, or as values, in their ranges, at their ends or anywhere)
// and every option of a model file (detail, scale, origin, smooth normals, a painted cap's
// texture, levels of detail, compression, a flat or a round foot). Traits that the model
// refuses are refused with std::invalid_argument; any others make meshes that the writers'
// own checks take, one closed surface that does not cross itself, and every format; a
// painted level no dearer than the next finer one.
#include <fuzzer/FuzzedDataProvider.h>
#include <zelkrin/limits.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "mesh/file_mesh.h"
#include "mesh/foot.h"
#include "mesh/gltf.h"
#include "mesh/mesh_check.h"
#include "mesh/obj.h"
#include "mesh/png.h"
#include "mesh/smooth_normals.h"
#include "mesh/spot_texture.h"
#include "mesh/stl.h"
#include "meshes.h"
#include "model/traits_json.h"
#include "self_intersection.h"

namespace {

using namespace zelkrin::internal;

void require(bool condition) {
    if (!condition) std::abort();
}

// The work of one input is bounded, to a few seconds under the sanitizers: generations up
// to this many, or the last; details up to this, and a texture of at most this many pixels
// a side, larger ones taking only longer (the unit tests take them); the crossing check up
// to this detail.
constexpr int generationsTried = 1000;
constexpr int largestDetailTried = 256;
constexpr int largestTextureTried = 512;
constexpr int largestCheckedDetail = 128;

// A number in the trait's range, at one of its ends, just past one, or any double at all.
double traitValue(FuzzedDataProvider& in, double low, double high) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return low;
        case 1:
            return high;
        case 2:
            return std::nextafter(in.ConsumeBool() ? low : high,
                                  in.ConsumeBool() ? HUGE_VAL : -HUGE_VAL);
        case 3:
            return in.ConsumeBool() ? std::nan("") : in.ConsumeBool() ? HUGE_VAL : -HUGE_VAL;
        case 4:
            return in.ConsumeFloatingPoint<double>();
        default:
            return in.ConsumeFloatingPointInRange(low, high);
    }
}

Color colorValue(FuzzedDataProvider& in) {
    Color c;
    for (float& k : c) k = float(traitValue(in, 0, 1));
    return c;
}

Traits traitValues(FuzzedDataProvider& in) {
    Traits t;
    for (const NumberTrait<Traits>& trait : numberTraits()) {
        if (in.ConsumeBool()) t.*trait.member = traitValue(in, trait.low, trait.high);
    }
    for (const ColorTrait& trait : colorTraits()) {
        if (in.ConsumeBool()) t.*trait.member = colorValue(in);
    }
    if (in.ConsumeBool()) {
        t.spotCount = in.ConsumeIntegralInRange(-1, zelkrin::largestSpotCount + 1);
    }
    const int spots = in.ConsumeIntegralInRange(0, zelkrin::largestSpotCount + 1);
    for (int n = 0; n < spots; ++n) {
        SpotTraits spot;
        const auto& ranges = spotTraits();
        if (in.ConsumeBool()) spot.place = traitValue(in, ranges[0].low, ranges[0].high);
        if (in.ConsumeBool()) spot.size = traitValue(in, ranges[1].low, ranges[1].high);
        t.spots.push_back(spot);
    }
    return t;
}

// A scale from the smallest to the largest, spread evenly over its powers of ten.
double scaleValue(FuzzedDataProvider& in) {
    const double low = std::log10(zelkrin::smallestScale), high = std::log10(zelkrin::largestScale);
    return std::fmin(zelkrin::largestScale,
                     std::fmax(zelkrin::smallestScale,
                               std::pow(10.0, in.ConsumeFloatingPointInRange(low, high))));
}

// What the writers and the model files ask of a mesh.
void requireSound(const Mesh& mesh) {
    require(meshFault(mesh).empty());
    require(objMeshFault(mesh).empty());
}

void writeEveryFormat(const Mesh& mesh, const std::string& software, bool compress,
                      const std::string& texture) {
    requireSound(mesh);
    require(!gltfFile(mesh, true, software, compress, texture).empty());
    require(!gltfFile(mesh, false, software, compress, texture).empty());
    require(!objFile(mesh, "m.mtl", software, "fuzzed").empty());
    require(!mtlFile(mesh, software).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint32_t seed = in.ConsumeIntegral<std::uint32_t>();
    const int generation =
        in.ConsumeBool() ? zelkrin::lastGeneration : in.ConsumeIntegralInRange(1, generationsTried);
    GrownToadstool toadstool;
    Traits set;
    try {
        set = in.ConsumeBool() ? traitsFromJson(in.ConsumeRandomLengthString(512)) : traitValues(in);
        toadstool = toadstoolOf(seed, generation, set);
    } catch (const std::invalid_argument&) {
        return 0;  // refused, as every door refuses it
    }
    const int detail = in.ConsumeIntegralInRange(zelkrin::smallestDetail, largestDetailTried);
    const double scale = scaleValue(in);
    const Origin origin = in.ConsumeBool() ? Origin::foot : Origin::centre;
    const bool smooth = in.ConsumeBool(), compress = in.ConsumeBool();
    int texture = 0;
    if (in.ConsumeBool()) {
        for (texture = zelkrin::smallestTextureSize;
             texture < largestTextureTried && in.ConsumeBool();)
            texture *= 2;
    }
    const SpotStyle spots = texture > 0 ? SpotStyle::painted : SpotStyle::cut;
    std::vector<int> details = {detail};
    while (details.back() > zelkrin::smallestDetail && details.size() < 3 && in.ConsumeBool()) {
        details.push_back(in.ConsumeIntegralInRange(zelkrin::smallestDetail, details.back() - 1));
    }
    const std::string software = "zelkrin-fuzz";
    const std::string png = texture > 0 ? pngFile(spotTexture(toadstool, texture)) : "";

    const Mesh centred =
        modelFileMesh(toadstool, seed, generation, set, scale, detail, Origin::centre, spots);
    requireSound(centred);
    require(unmatchedEdges(centred) == 0);
    if (detail <= largestCheckedDetail) require(crossingPairs(centred).empty());
    // A painted level costs no more triangles than the next finer one.
    if (spots == SpotStyle::painted && detail < largestCheckedDetail) {
        require(triangleCount(centred) <=
                triangleCount(modelFileMesh(toadstool, seed, generation, set, scale, detail + 1,
                                            Origin::centre, spots)));
    }
    const Mesh placed = origin == Origin::foot ? standingOnFoot(centred) : centred;
    writeEveryFormat(smooth ? smoothNormalsMesh(placed) : placed, software, compress, png);

    const Mesh cut = spots == SpotStyle::cut ? centred
                                             : modelFileMesh(toadstool, seed, generation, set, scale,
                                                             detail, Origin::centre);
    const Mesh footed = flatFootMesh(cut);
    requireSound(footed);
    require(unmatchedEdges(footed) == 0);
    require(!stlFile(footed, software).empty());
    require(!stlFile(cut, software).empty());

    if (details.size() > 1) {
        std::vector<Mesh> levels =
            levelMeshes(toadstool, seed, generation, set, scale, details, origin, spots);
        for (Mesh& level : levels) {
            require(unmatchedEdges(level) == 0);
            if (smooth) level = smoothNormalsMesh(level);
            requireSound(level);
        }
        require(
            !gltfLodFile(levelPointers(levels), details, true, software, compress, png).empty());
    }
    return 0;
}
