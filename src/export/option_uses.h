// Which outputs use which option: the one table that the notes on unused options, the
// options given and the help read.
#pragma once

#include <string>
#include <vector>

#include "export/options.h"

namespace zelkrin::internal {

// The outputs as the options see them: a glTF with --lods takes its details from the
// levels, and a .png of more than one seed is a contact sheet.
enum class OutputKind { gltf, gltfLevels, obj, stl, picture, sheet };

struct OptionUse {
    std::string option;             // as the command line names it
    std::vector<OutputKind> users;  // the outputs that it changes
    std::string unusedReason;       // why the others ignore it, as its note says
};

// Every option that only some outputs use, in the order of their notes.
const std::vector<OptionUse>& optionUses();

OutputKind outputKind(const Options& options, const Output& output);

// Whether one of the call's outputs uses the option.
bool isUsed(const OptionUse& use, const Options& options);

// The outputs as the help names them: ".glb or .gltf, .obj, .stl".
std::string outputKindsText(const std::vector<OutputKind>& kinds);

}  // namespace zelkrin::internal
