// What each output of a call needs, planned once: every file's bytes and the line that
// reports it, made before any file is written.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "export/options.h"
#include "export/output_file.h"
#include "mesh/file_mesh.h"

namespace zelkrin::internal {

struct Plan {
    std::vector<OutputFile> files;
    std::vector<std::string> lines;
};

// The meshes that model files are made of, each made once: at each scale a call needs, at
// --detail, in version 2's frame (an STL stands on z = 0 whatever the origin, and keeps its
// bits), with the spots cut or painted, and the levels of --lods at --origin; and the spot
// texture's PNG.
struct ModelMeshes {
    std::map<std::tuple<double, int, SpotStyle>, Mesh> bySizeAndDetail;
    std::map<double, std::vector<Mesh>> levelsBySize;
    std::string capTexture;
};

// Adds a model file's bytes and lines (an .obj's .mtl, --split's levels) to the plan. Throws
// UsageError where --height asks for a scale past the limits, Failure where no triangle is
// left.
void planModel(Plan& plan, const Options& options, const Output& output,
               const GrownToadstool& toadstool, ModelMeshes& meshes);

// Adds a picture or a contact sheet, `png` its bytes, and its lines to the plan.
void planPicture(Plan& plan, const PictureRequest& request, const Output& output,
                 const std::string& png);

// A file that a call writes beside an output: an .obj's .mtl, or a level that --split
// writes, and what it is, as a message names it.
struct Companion {
    std::string path;
    std::string what;
};

std::vector<Companion> companionsOf(const Options& options, const Output& output);

// The outputs, each file once, whatever the paths or links that name it. Throws UsageError
// where a file written beside one names the same file as an output or as another such file:
// one of the two would be lost.
std::vector<Output> distinctOutputs(const Options& options);

}  // namespace zelkrin::internal
