// Writes the stored call streams of the golden test into DIR, or with --stream the whole
// call stream of one generation, to compare a failing generation against. The viewer's
// output is fixed: rewriting the stored streams is for a deliberate, reviewed change of the
// lists, never the way to make a failing golden test pass.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "call_stream.h"
#include "golden_streams.h"

namespace {

void writeGolden(const std::string& dir) {
    std::vector<golden::Digest> digests;
    for (std::uint32_t seed : golden::seeds) {
        golden::forEachGeneration(
            seed, golden::generations, [&](int generation, const auto& calls) {
                digests.push_back({seed, generation, calls.size(), callstream::sha256(calls)});
                if (generation == 1) {
                    callstream::writeCompressed(golden::streamPath(dir, seed, 1), calls);
                }
            });
    }
    golden::writeDigests(golden::digestsPath(dir), digests);
    std::printf("wrote %zu digests and %zu first generations to %s\n", digests.size(),
                std::size(golden::seeds), dir.c_str());
}

void writeOneStream(const std::string& dir, std::uint32_t seed, int wanted) {
    golden::forEachGeneration(seed, wanted, [&](int generation, const auto& calls) {
        if (generation == wanted) {
            callstream::writeCompressed(golden::streamPath(dir, seed, generation), calls);
        }
    });
    std::printf("wrote %s\n", golden::streamPath(dir, seed, wanted).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 2) {
            writeGolden(argv[1]);
            return 0;
        }
        if (argc == 5 && std::string(argv[1]) == "--stream") {
            writeOneStream(argv[2], std::strtoul(argv[3], nullptr, 10), std::atoi(argv[4]));
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s DIR\n       %s --stream DIR SEED GENERATION\n", argv[0],
                 argv[0]);
    return 2;
}
