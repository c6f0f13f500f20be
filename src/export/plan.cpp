/*
 * Turns the options of a call into file bytes and report lines, gathered in a Plan. planModel
 * draws its meshes from a ModelMeshes that is filled on first use and passed from output to
 * output, so formats that share a scale, detail and spot style share one mesh; scaleOf measures
 * through the same store. Foot, origin and smoothing steps yield separate meshes, which are then
 * encoded. planPicture gets finished PNG bytes and adds only the text. distinctOutputs drops
 * repeated outputs and refuses clashes with the files companionsOf lists.
 */
#include "export/plan.h"

#include <algorithm>

#include "export/program.h"
#include "mesh/foot.h"
#include "mesh/gltf.h"
#include "mesh/obj.h"
#include "mesh/png.h"
#include "mesh/smooth_normals.h"
#include "mesh/spot_texture.h"
#include "mesh/stl.h"
#include "render/contact_sheet.h"
#include "render/picture.h"

namespace zelkrin::internal {

namespace {

// The OBJ's note on its frame speaks of the option that sizes it.
const std::string objFrame = "Y up, about 10 units tall at --scale 1; front view from +Z.";

// A model file needs a triangle that the scale left standing.
void checkTriangles(const Options& o, const Mesh& mesh) {
    if (triangleCount(mesh) == 0) {
        throw Failure("the toadstool has no triangles at --scale " + scaleText(o.scale));
    }
}

std::string trianglesText(const Mesh& mesh) {
    return std::to_string(triangleCount(mesh)) + " triangles";
}

// The key holds only scale, detail and spot style. Seed, generation and traits are left out, so
// one ModelMeshes must serve a single toadstool and a single set of options; reused for another,
// it would hand back the wrong mesh.
const Mesh& meshAt(ModelMeshes& meshes, const Options& o, const GrownToadstool& toadstool,
                   double scale, int detail, SpotStyle spots = SpotStyle::cut) {
    const auto key = std::make_tuple(scale, detail, spots);
    auto found = meshes.bySizeAndDetail.find(key);
    if (found == meshes.bySizeAndDetail.end()) {
        Mesh mesh = modelFileMesh(toadstool, o.seed, o.generation, o.traits, scale, detail,
                                  Origin::centre, spots);
        // Checked before it is stored, so a mesh without triangles throws here and does not enter
        // the map.
        checkTriangles(o, mesh);
        found = meshes.bySizeAndDetail.emplace(key, std::move(mesh)).first;
    }
    // The reference outlasts later calls: inserting into a std::map does not move the entries
    // already there.
    return found->second;
}

// How a glTF's spots reach its cap: painted where --texture is given.
SpotStyle gltfSpots(const Options& o) {
    return o.textureSize > 0 ? SpotStyle::painted : SpotStyle::cut;
}

// The PNG that paints a glTF's cap, or nothing without --texture.
const std::string& capTexture(ModelMeshes& meshes, const Options& o,
                              const GrownToadstool& toadstool) {
    // An empty string means "not made yet", so the texture is painted and encoded once, for the
    // first glTF that asks. Without --texture it stays empty, and that is what the glTF writers
    // receive.
    if (o.textureSize > 0 && meshes.capTexture.empty()) {
        meshes.capTexture = pngFile(spotTexture(toadstool, o.textureSize));
    }
    return meshes.capTexture;
}

// Keyed by scale alone, since the details, origin and spot style come from the options and are the
// same for each output of a call.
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
    // Height grows in proportion to scale, so one measurement at scale 1 is enough: a mesh 10
    // units tall there and --height 25 give 25 / 10 = 2.5. The foot is flattened before measuring
    // because that can change the height.
    if (!o.toadstoolHeight) return o.scale;
    const Mesh& unit = meshAt(meshes, o, toadstool, 1.0, detail);
    const double scale = *o.toadstoolHeight / heightOf(footed ? flatFootMesh(unit) : unit);
    if (!isUsableScale(scale)) {
        throw UsageError("--height " + scaleText(*o.toadstoolHeight) + " needs a scale of " +
                         scaleText(scale) + ", past the scales from " + scaleRangeText());
    }
    return scale;
}

}  // namespace

void planModel(Plan& plan, const Options& o, const Output& out, const GrownToadstool& toadstool,
               ModelMeshes& meshes) {
    const std::string made = ": " + toadstoolText(o.seed, o.generation) + ", ";
    if (isGltf(out.format) && !o.lods.empty()) {
        // The first level's detail sets the scale for the whole set, so that the levels keep one
        // size; the others may miss --height slightly.
        const double scale = scaleOf(o, meshes, toadstool, o.lods.front(), false);
        // A copy, because smoothing below overwrites the levels while the stored ones must stay
        // unsmoothed for the next output.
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
        // With --split each level is also written to a file of its own, next to the one that holds
        // them all.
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
    // scaleOf may add the scale 1 mesh to the same map before this one is looked up.
    const Mesh& mesh = meshAt(meshes, o, toadstool, scaleOf(o, meshes, toadstool, o.detail, footed),
                              o.detail, spots);
    // An STL leaves here, before the origin and smoothing steps, so neither option alters it.
    if (out.format == Format::stl) {
        const Mesh standing = footed ? flatFootMesh(mesh) : mesh;
        plan.files.push_back({out.path, stlFile(standing, software)});
        plan.lines.push_back("wrote " + out.path + made + trianglesText(standing));
        return;
    }
    plan.lines.push_back("wrote " + out.path + made + trianglesText(mesh));
    // Only single meshes are moved here; levelsAt passes the origin on when it builds its levels.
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
        // Whatever is neither STL nor OBJ ends up as glTF, so a picture's output must go to
        // planPicture instead.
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
        // The last row may be short: with 10 cells in 4 columns, row 2 runs from 8 to min(10, 12),
        // giving cells 8 and 9.
        for (int i = row * layout.columns; i < std::min(r.count, (row + 1) * layout.columns); ++i) {
            seeds += " " + cellSeedText(r, i);
        }
        plan.lines.push_back("row " + std::to_string(row + 1) + ":" + seeds);
    }
}

// Must name the same extra files as planModel adds, through the same path functions; a file added
// only there would escape the clash check in distinctOutputs.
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

std::vector<Output> distinctOutputs(const Options& o) {
    std::vector<Output> distinct;
    std::map<std::string, std::string> written;  // each file's identity, and what writes it
    for (const Output& out : o.outputs) {
        // emplace keeps the entry already present, so the first name given for a file wins and
        // later ones are dropped silently.
        if (written.emplace(fileIdentity(out.path), "the output " + out.path).second) {
            distinct.push_back(out);
        }
    }
    // A second pass, so that a companion is also compared with outputs listed after its own. It
    // covers only the distinct outputs, as an .obj given twice would otherwise clash with its own
    // .mtl.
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

}  // namespace zelkrin::internal
