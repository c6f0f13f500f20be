// grow + buildMesh at detail 64 through the native library, timed as web_bench.mjs times
// the web package: the median of ROUNDS rounds of COUNT meshes, in ms a mesh.
//   web_native_bench [COUNT] [ROUNDS]
#include <zelkrin/zelkrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    std::vector<double> times;
    for (int round = 0; round <= rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            const zelkrin::Mesh mesh = zelkrin::buildMesh(zelkrin::grow(1797933600u, 1), {1.0, 64});
            if (mesh.parts.empty()) return 1;
        }
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        if (round > 0) times.push_back(spent.count() / count);  // the first warms up
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
