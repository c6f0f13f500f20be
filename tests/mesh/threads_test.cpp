// Toadstools grown and built on several threads at once are those of one thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "mesh/file_mesh.h"
#include "meshes.h"

namespace {

using namespace zelkrin::internal;

// Compares floats exactly, without a tolerance, so a change in the last bit or in vertex order
// counts as a difference. Texture coordinates and colours take no part.
bool sameMesh(const Mesh& a, const Mesh& b) {
    const Part* pa[] = {&a.parts[0], &a.parts[1], &a.parts[2]};
    const Part* pb[] = {&b.parts[0], &b.parts[1], &b.parts[2]};
    for (int i = 0; i < 3; ++i) {
        if (pa[i]->positions != pb[i]->positions || pa[i]->normals != pb[i]->normals ||
            pa[i]->indices != pb[i]->indices) {
            return false;
        }
    }
    return true;
}

TEST(Threads, ToadstoolsBuiltAtOnceEqualTheirSingleThreadedMeshes) {
    const struct {
        std::uint32_t seed;
        int generation;
    } cases[] = {{1797933600u, 1}, {7u, 3}, {4294967295u, 2}, {100u, 1}};
    std::vector<Mesh> alone;
    for (const auto& c : cases) alone.push_back(fileMeshOf(c.seed, c.generation, 1.0));

    // Each thread builds every case several times, each in a different order.
    constexpr int threadCount = 4;
    // Sized before the threads start, so the outer vector never reallocates and each thread
    // appends to its own element without a lock.
    std::vector<std::vector<Mesh>> built(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (size_t k = 0; k < std::size(cases); ++k) {
                    const auto& c = cases[(k + t) % std::size(cases)];
                    built[t].push_back(fileMeshOf(c.seed, c.generation, 1.0));
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < threadCount; ++t) {
        for (size_t i = 0; i < built[t].size(); ++i) {
            // Undoes the rotation used when building: for thread 2, build 5 is (5 % 4 + 2) % 4 =
            // case 3.
            const size_t k = (i % std::size(cases) + t) % std::size(cases);
            EXPECT_TRUE(sameMesh(built[t][i], alone[k])) << "thread " << t << " build " << i;
        }
    }
    // Shows that the comparison can tell two toadstools apart, without which the checks above
    // would prove nothing.
    EXPECT_FALSE(sameMesh(alone[0], alone[1]));
}

}  // namespace
