// zelkrin-export: writes a seed's toadstool, the one the viewer shows, as glTF, OBJ, STL or PNG.
// Errors are reported here, once: status 2 for a usage error, 1 for a failure.

#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "export/cli.h"
#include "export/options.h"
#include "export/output_file.h"
#include "export/plan.h"
#include "export/program.h"
#include "export/progress.h"
#include "model/toadstool.h"
#include "model/traits_json.h"
#include "render/picture.h"

namespace {

using namespace zelkrin::internal;

// The picture, with a sheet's progress on the terminal unless quiet. A sheet's cells, bands
// and stripes are each as large as the one before: the memory freed of one is kept for the
// next, in this process and in the workers forked from it, not handed back to the system
// and mapped again, which costs page faults and interrupts to every thread.
std::string sheetOrPicture(const Options& o, const PictureRequest& request,
                           const GrownToadstool& toadstool) {
    if (request.count > 1) {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
    }
    // The callback below holds a reference to this object, so it has to outlive the pictureFile
    // call. Quiet mode gives it a count of 0.
    Progress progress(o.quiet ? 0 : request.count);
    return pictureFile(request, toadstool,
                       [&](int cell) { progress.cellDone(cell, cellSeed(request, cell)); });
}

void run(const Options& o) {
    if (o.printTraitRanges) {
        std::printf("%s\n", traitRangesJson().c_str());
        return;
    }
    const std::vector<Output> outputs = distinctOutputs(o);
    for (const Output& out : outputs) {
        checkWritable(out.path);
        for (const Companion& companion : companionsOf(o, out)) checkWritable(companion.path);
    }
    // Every output's bytes are made before any file is written, so a failure to make one
    // (no EGL for a picture) leaves every target as it was. Each is made once, and one
    // toadstool serves every output.
    const GrownToadstool toadstool = toadstoolOf(o.seed, o.generation, o.traits);
    const PictureRequest request = pictureRequest(o, software);
    ModelMeshes meshes;
    std::optional<std::string> picture;
    Plan plan;
    for (const Output& out : outputs) {
        if (out.format == Format::png) {
            if (!picture) picture = sheetOrPicture(o, request, toadstool);
            planPicture(plan, request, out, *picture);
        } else {
            planModel(plan, o, out, toadstool, meshes);
        }
    }
    writeFiles(plan.files);
    if (o.printTraits) {
        const TraitValues values = withTraits(traitValuesOf(o.seed, o.generation), o.traits);
        std::printf("%s\n", traitsJson(traitsFrom(values), true).c_str());
        return;
    }
    if (o.quiet) return;
    for (const std::string& line : plan.lines) std::printf("%s\n", line.c_str());
}

// The message with its control characters escaped: the values it quotes are escaped
// already (quoted), but paths and CLI11's own messages repeat what was typed as it was.
std::string printable(const std::string& message) {
    std::string shown;
    for (char c : message) {
        if ((c >= 0 && c < 0x20) || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", program.c_str(), printable(message).c_str());
    return status;
}

int usageError(const std::string& message) {
    return fail(2, message + " (see " + program + " --help)");
}

// A full or closed standard output is a failure too, though the files are written.
int checkedOutput(int status) {
    // Both output layers are flushed, since CLI11 prints help and version through std::cout while
    // run uses printf. Buffered text may fail only at this point, for example on a full disk, so
    // testing earlier would miss it.
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
        return fail(1, std::string("cannot write to standard output: ") + std::strerror(errno));
    }
    return status;
}

int parseAndRun(int argc, char** argv) {
    try {
        const std::optional<Call> call = callOf(argc, argv);
        if (!call) return 0;
        for (const std::string& note : call->notes) {
            if (!call->options.quiet)
                std::fprintf(stderr, "%s: note: %s\n", program.c_str(), note.c_str());
        }
        run(call->options);
    } catch (const UsageError& e) {
        return usageError(e.what());
    } catch (const std::exception& e) {
        return fail(1, e.what());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = parseAndRun(argc, argv);
    // Standard output is checked only after success: a failed run has already reported its error,
    // and a second message would break the rule of one report.
    return status == 0 ? checkedOutput(status) : status;
}
