#include "export/toadstool_mesh.h"

#include "model/generator.h"
#include "model/random.h"
#include "model/sweep.h"

namespace zelkrin {

void skipToGeneration(std::uint32_t seed, int generation) {
    zelkrin::srand(seed);
    for (int earlier = 1; earlier < generation; ++earlier) drawToadstool();
}

ToadstoolMesh buildToadstoolMesh(std::uint32_t seed, int generation, double scale) {
    skipToGeneration(seed, generation);
    const Outline outline = drawToadstool();

    ToadstoolMesh mesh{seed, generation, {}, {}, {}};
    mesh.cap.name = "cap";
    mesh.spots.name = "spots";
    mesh.stem.name = "stem";
    for (int i = 0; i < 3; ++i) mesh.cap.color[i] = capColor[i];

    MeshSink cap(mesh.cap, scale);
    sweepCap(cap, outline, 0);
    MeshSink spots(mesh.spots, scale);
    sweepCap(spots, outline, 1);
    MeshSink stem(mesh.stem, scale);
    sweepStem(stem, outline);
    return mesh;
}

}  // namespace zelkrin
