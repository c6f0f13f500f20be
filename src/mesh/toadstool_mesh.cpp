#include "mesh/toadstool_mesh.h"

#include "model/sweep.h"

namespace zelkrin::internal {

Mesh buildToadstoolMesh(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                        double scale) {
    Mesh mesh{seed, generation, {}};
    const CapGrid grid = capGrid(toadstool);
    const Rgb& cap = toadstool.capColor;
    for (const PieceOfObject& piece : pieces) {
        Part part;
        part.name = pieceName(piece.piece);
        // Object 1 is lit in the cap colour, object 2 in white, as in the viewer.
        part.color = piece.object == 1 ? std::array<float, 3>{cap.red, cap.green, cap.blue}
                                       : std::array<float, 3>{1, 1, 1};
        MeshSink sink(part, scale);
        sweepPiece(sink, toadstool, grid, piece.piece);
        mesh.parts.push_back(std::move(part));
    }
    return mesh;
}

}  // namespace zelkrin::internal
