// The program's own geometry work, with GL calls going to a counting stub: one whole
// generation, the cap's facets clipped as the viewer clips them, and skipping a generation
// against growing one.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/viewer_state.h"
#include "model/sweep.h"
#include "model/toadstool.h"
#include "scene/gl_sink.h"

extern long glCallCount;

namespace {

void generation(benchmark::State& state) {
    zelkrin::internal::seedViewer(1);
    glCallCount = 0;
    for (auto _ : state) zelkrin::internal::generateModel();
    state.counters["gl_calls"] =
        benchmark::Counter(double(glCallCount), benchmark::Counter::kAvgIterations);
}
BENCHMARK(generation)->Unit(benchmark::kMicrosecond);

// The cap of a typical toadstool as the display lists get it: the spot field at the grid's
// corners, then every facet clipped in both passes. Its items are the clipped facets.
void clippedCap(benchmark::State& state) {
    using namespace zelkrin::internal;
    const GrownToadstool toadstool = toadstoolOf(1, 1);
    GlSink gl;
    const Sweep sweep = viewerSweep(toadstool.outline);
    for (auto _ : state) {
        const CapGrid grid = capGrid(toadstool);
        sweepCap(gl, sweep, grid.view(), 0);
        sweepCap(gl, sweep, grid.view(), 1);
    }
    state.SetItemsProcessed(state.iterations() * 2 * sectorCount * segmentCount);
}
BENCHMARK(clippedCap)->Unit(benchmark::kMicrosecond);

// Passing over a generation that is not shown: only the draws that decide the stream.
void skipGeneration(benchmark::State& state) {
    zelkrin::internal::Random random{1};
    for (auto _ : state) zelkrin::internal::skipToadstool(random);
    benchmark::DoNotOptimize(random.state);
}
BENCHMARK(skipGeneration);

// Its baseline: growing the toadstool in full, profiles, colour and spots.
void growGeneration(benchmark::State& state) {
    zelkrin::internal::Random random{1};
    for (auto _ : state) benchmark::DoNotOptimize(zelkrin::internal::growToadstool(random));
}
BENCHMARK(growGeneration);

}  // namespace

BENCHMARK_MAIN();
