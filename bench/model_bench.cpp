// The program's own geometry work, with GL calls going to a counting stub: one whole
// generation, and one clipped cap facet.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/clipper.h"
#include "model/generator.h"
#include "model/profile.h"
#include "model/random.h"
#include "model/spots.h"
#include "model/sweep.h"

extern long glCallCount;

namespace {

void generation(benchmark::State& state) {
    zelkrin::srand(1);
    glCallCount = 0;
    for (auto _ : state) zelkrin::generateModel();
    state.counters["gl_calls"] =
        benchmark::Counter(double(glCallCount), benchmark::Counter::kAvgIterations);
}
BENCHMARK(generation)->Unit(benchmark::kMicrosecond);

// The cap facets of a typical toadstool, clipped against its own spots, both passes.
void clippedFacet(benchmark::State& state) {
    zelkrin::srand(1);
    zelkrin::generateModel();
    double draws[zelkrin::shapeDrawCount];
    zelkrin::srand(1);
    for (double& d : draws) d = zelkrin::unitRandom();
    const zelkrin::ShapeControls shape = zelkrin::shapeFromDraws(draws);
    zelkrin::Profile cap;
    zelkrin::sampleProfile(shape.cap.radius, shape.cap.height, cap.radius, cap.height);
    const zelkrin::SegmentNormals normals = zelkrin::segmentNormals(cap);
    std::vector<zelkrin::SweptFacet<float>> facets;
    for (int s = 0; s < zelkrin::sectorCount; ++s) {
        for (int l = 0; l < zelkrin::segmentCount; ++l) {
            facets.push_back(zelkrin::sweptFacet<float>(cap, normals, s, l));
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto& f = facets[i % facets.size()];
        zelkrin::drawClippedFacet(f.corners, f.normal, static_cast<int>((i / facets.size()) & 1));
        ++i;
    }
}
BENCHMARK(clippedFacet);

}  // namespace

BENCHMARK_MAIN();
