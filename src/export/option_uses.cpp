/*
 * Decides which of a call's outputs an option affects, from one static table of options, the
 * output kinds that use them and the reason why the rest do not. outputKind sorts an output into a
 * kind by its format and, for glTF and .png, by --lods or --count as well. isUsed then looks for
 * that kind among an option's users, and outputKindsText turns the same lists into words. Nothing
 * here changes once the table is built.
 */
#include "export/option_uses.h"

#include <algorithm>

namespace zelkrin::internal {

const std::vector<OptionUse>& optionUses() {
    using K = OutputKind;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. unusedOptions puts the reason after a colon in its note, so a reason starts in lower
    // case and has no full stop.
    static const std::vector<OptionUse> uses = {
        {"--scale",
         {K::gltf, K::gltfLevels, K::obj, K::stl},
         "only .glb, .gltf, .obj and .stl files are scaled"},
        {"--height",
         {K::gltf, K::gltfLevels, K::obj, K::stl},
         "only .glb, .gltf, .obj and .stl files are scaled"},
        {"--detail",
         {K::gltf, K::obj, K::stl},
         "only model files have a detail, and --lods gives a glTF's"},
        {"--lods", {K::gltf, K::gltfLevels}, "only a .glb or .gltf holds levels of detail"},
        {"--split", {K::gltfLevels}, "only a .glb or .gltf with --lods has levels to split"},
        {"--compress", {K::gltf, K::gltfLevels}, "only a .glb or .gltf is compressed"},
        {"--texture",
         {K::gltf, K::gltfLevels},
         "only a .glb or .gltf holds a texture; an .obj and an .stl keep the spots in their "
         "geometry"},
        {"--base", {K::stl}, "only an .stl stands on a base"},
        {"--smooth",
         {K::gltf, K::gltfLevels, K::obj},
         "only a .glb, .gltf or .obj holds the vertices' normals"},
        {"--origin",
         {K::gltf, K::gltfLevels, K::obj},
         "only a .glb, .gltf or .obj has an origin; an .stl stands on z = 0"},
        {"--size", {K::picture, K::sheet}, "only a .png has a size"},
        {"--count",
         {K::picture, K::sheet},
         "only a .png holds a contact sheet; model files hold --seed's"},
        {"--jobs", {K::sheet}, "only a contact sheet renders in worker processes"},
        {"--transparent", {K::picture, K::sheet}, "only a .png has a background"},
    };
    return uses;
}

OutputKind outputKind(const Options& o, const Output& output) {
    switch (output.format) {
        case Format::glb:
        case Format::gltf:
            return o.lods.empty() ? OutputKind::gltf : OutputKind::gltfLevels;
        case Format::obj:
            return OutputKind::obj;
        case Format::stl:
            return OutputKind::stl;
        case Format::png:
            break;
    }
    // Only .png gets here, since the other formats return inside the switch. A count of 1 is a
    // plain picture, 2 or more a sheet.
    return o.count > 1 ? OutputKind::sheet : OutputKind::picture;
}

// One output that uses the option is enough: --size with cap.glb and cap.png counts as used, for
// the .png. With no outputs the answer is false.
bool isUsed(const OptionUse& use, const Options& o) {
    return std::any_of(o.outputs.begin(), o.outputs.end(), [&](const Output& output) {
        const OutputKind kind = outputKind(o, output);
        return std::find(use.users.begin(), use.users.end(), kind) != use.users.end();
    });
}

std::string outputKindsText(const std::vector<OutputKind>& kinds) {
    const auto has = [&](OutputKind kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    // A pair of kinds of one format is named as the format where both are there.
    std::vector<std::string> names;
    // For --detail, whose users hold gltf but not gltfLevels, the text becomes ".glb or .gltf
    // without --lods, .obj, .stl".
    const auto name = [&](OutputKind one, OutputKind other, const char* both, const char* oneOnly,
                          const char* otherOnly) {
        if (has(one) || has(other)) {
            names.push_back(has(one) && has(other) ? both : has(one) ? oneOnly : otherOnly);
        }
    };
    name(OutputKind::gltf, OutputKind::gltfLevels, ".glb or .gltf", ".glb or .gltf without --lods",
         ".glb or .gltf with --lods");
    if (has(OutputKind::obj)) names.push_back(".obj");
    if (has(OutputKind::stl)) names.push_back(".stl");
    name(OutputKind::picture, OutputKind::sheet, ".png", "a .png of one seed",
         "a contact sheet (.png with --count over 1)");
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

}  // namespace zelkrin::internal
