/*
 * Replays the viewer's model generation from a seed, handing each generation's recorded calls to a
 * visitor, and names, reads and writes the files that hold the expected results. The test and the
 * writer share this code, so both see the same calls and use the same paths and line format.
 */
#include "golden_streams.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/viewer_state.h"

namespace golden {

void forEachGeneration(std::uint32_t seed, int count,
                       const std::function<void(int, const std::vector<recorder::Call>&)>& visit) {
    // The names the viewer's lists get from a fresh GL: 7 and 8.
    recorder::glut().nextListName = 7;
    zelkrin::internal::createViewerLists();
    zelkrin::internal::seedViewer(seed);
    for (int generation = 1; generation <= count; ++generation) {
        // Empties the log so that a visitor sees one generation alone. It must copy whatever it
        // wants to keep beyond its own call.
        recorder::reset();
        // Each model continues the random stream where the last one stopped, so generation 5 can
        // only be reached through 1 to 4.
        zelkrin::internal::generateModel();
        visit(generation, recorder::calls());
    }
}

std::string digestsPath(const std::string& dir) {
    return dir + "/digests.txt";
}

std::string streamPath(const std::string& dir, std::uint32_t seed, int generation) {
    return dir + "/seed-" + std::to_string(seed) + "-generation-" + std::to_string(generation) +
           ".calls.gz";
}

std::vector<Digest> readDigests(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Digest> digests;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Digest d;
        // A missing or malformed field stops the whole read, so no half-filled digest gets into
        // the result.
        if (!(fields >> d.seed >> d.generation >> d.callCount >> d.sha256)) {
            throw std::runtime_error("cannot read line in " + path + ": " + line);
        }
        digests.push_back(d);
    }
    return digests;
}

void writeDigests(const std::string& path, const std::vector<Digest>& digests) {
    std::ofstream out(path);
    out << "# The viewer's display lists, one line per generation: seed, generation, number of\n"
           "# recorded GL calls, SHA-256 of the calls with every argument's bits.\n"
           "# Written by tools/update-golden-streams.sh.\n";
    for (const Digest& d : digests) {
        out << d.seed << ' ' << d.generation << ' ' << d.callCount << ' ' << d.sha256 << '\n';
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace golden
