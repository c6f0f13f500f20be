// The picture a call writes: one toadstool, or a labelled contact sheet rendered on several
// threads, as PNG bytes.
#pragma once

#include <string>

#include "export/options.h"
#include "model/toadstool.h"

namespace zelkrin {

// The PNG of the call's picture, `first` being the toadstool of --seed and --generation;
// `software` names the program in the file. Throws ExportFailure without EGL.
std::string pictureFile(const Options& options, const GrownToadstool& first,
                        const std::string& software);

}  // namespace zelkrin
