// The library's buildMesh (swept, welded, turned to the front) at each detail, with the
// time per triangle: the cost should grow with the triangles, not faster.
#include <benchmark/benchmark.h>
#include <zelkrin/zelkrin.h>

namespace {

void buildMesh(benchmark::State& state) {
    const zelkrin::Toadstool toadstool = zelkrin::grow(1797933600u, 1);
    const int detail = int(state.range(0));
    size_t triangles = 0;
    for (auto _ : state) {
        const zelkrin::Mesh mesh = zelkrin::buildMesh(toadstool, {1.0, detail});
        triangles = 0;
        for (const zelkrin::Part& part : mesh.parts) triangles += part.indices.size() / 3;
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = double(triangles);
    state.counters["per_triangle"] =
        benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(buildMesh)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
