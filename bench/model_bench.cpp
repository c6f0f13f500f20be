// The program's own geometry work, with GL calls going to a counting stub: one whole
// generation, one clipped cap facet, and skipping a generation against growing one.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/viewer_model.h"
#include "model/clipper.h"
#include "model/sweep.h"
#include "model/toadstool.h"

extern long glCallCount;

namespace {

void generation(benchmark::State& state) {
    zelkrin::viewerRandom.srand(1);
    glCallCount = 0;
    for (auto _ : state) zelkrin::generateModel();
    state.counters["gl_calls"] =
        benchmark::Counter(double(glCallCount), benchmark::Counter::kAvgIterations);
}
BENCHMARK(generation)->Unit(benchmark::kMicrosecond);

// The cap facets of a typical toadstool, clipped against its own spots, both passes.
void clippedFacet(benchmark::State& state) {
    const zelkrin::GrownToadstool toadstool = zelkrin::toadstoolOf(1, 1);
    const zelkrin::Outline& o = toadstool.outline;
    std::vector<zelkrin::SweptFacet<float>> facets;
    for (const zelkrin::SectorAngles& angles : zelkrin::sectorAngles()) {
        for (int l = 0; l < zelkrin::segmentCount; ++l) {
            facets.push_back(zelkrin::sweptFacet<float>(o.cap, o.capNormals, angles, l));
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto& f = facets[i % facets.size()];
        zelkrin::drawClippedFacet(f.corners, f.normal, static_cast<int>((i / facets.size()) & 1),
                                  toadstool.spots);
        ++i;
    }
}
BENCHMARK(clippedFacet);

// Passing over a generation that is not shown: only the draws that decide the stream.
void skipGeneration(benchmark::State& state) {
    zelkrin::Random random{1};
    for (auto _ : state) zelkrin::skipToadstool(random);
    benchmark::DoNotOptimize(random.state);
}
BENCHMARK(skipGeneration);

// Its baseline: growing the toadstool in full, profiles, colour and spots.
void growGeneration(benchmark::State& state) {
    zelkrin::Random random{1};
    for (auto _ : state) benchmark::DoNotOptimize(zelkrin::growToadstool(random));
}
BENCHMARK(growGeneration);

}  // namespace

BENCHMARK_MAIN();
