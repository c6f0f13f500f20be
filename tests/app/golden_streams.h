// The stored call streams that hold the viewer's display lists in place: a digest of
// every generation of a few seeds, and the whole stream of each seed's first generation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recorder.h"

namespace golden {

constexpr std::uint32_t seeds[] = {1u, 1766397600u, 4294967295u};
constexpr int generations = 100;

struct Digest {
    std::uint32_t seed;
    int generation;
    size_t callCount;
    std::string sha256;
};

// Seeds the stream and records generations 1 ... count, one call of `visit` each.
void forEachGeneration(std::uint32_t seed, int count,
                       const std::function<void(int, const std::vector<recorder::Call>&)>& visit);

std::string digestsPath(const std::string& dir);
// A whole generation's calls; the stored set holds generation 1 of each seed.
std::string streamPath(const std::string& dir, std::uint32_t seed, int generation);

std::vector<Digest> readDigests(const std::string& path);
void writeDigests(const std::string& path, const std::vector<Digest>& digests);

}  // namespace golden
