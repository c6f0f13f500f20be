/*
 * Builds a toadstool's cap, spots and stem by sweeping each piece into its own MeshPart, through a
 * MeshSink that is given the scale. One cap grid is computed first and shared by the three sweeps.
 */
#include "export/toadstool_mesh.h"

#include "model/sweep.h"

namespace zelkrin {

ToadstoolMesh buildToadstoolMesh(const GrownToadstool& toadstool, std::uint32_t seed,
                                 int generation, double scale) {
    ToadstoolMesh mesh{seed, generation, {}, {}, {}};
    const CapGrid grid = capGrid(toadstool);
    // The order must match that of `pieces`: part i takes its name, colour and geometry from
    // pieces[i].
    MeshPart* parts[3] = {&mesh.cap, &mesh.spots, &mesh.stem};
    for (int i = 0; i < 3; ++i) {
        MeshPart& part = *parts[i];
        part.name = pieceName(pieces[i].piece);
        // Object 1 is lit in the cap colour, object 2 in white, as in the viewer.
        if (pieces[i].object == 1) {
            part.color[0] = toadstool.capColor.red;
            part.color[1] = toadstool.capColor.green;
            part.color[2] = toadstool.capColor.blue;
        }
        MeshSink sink(part, scale);
        sweepPiece(sink, toadstool, grid, pieces[i].piece);
    }
    return mesh;
}

ToadstoolMesh buildToadstoolMesh(std::uint32_t seed, int generation, double scale) {
    return buildToadstoolMesh(toadstoolOf(seed, generation), seed, generation, scale);
}

}  // namespace zelkrin
