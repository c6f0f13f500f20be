#include "mesh/toadstool_mesh.h"

#include "model/detailed_sweep.h"

namespace zelkrin::internal {

Mesh buildToadstoolMesh(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                        double scale, int detail, SpotStyle spots) {
    Mesh mesh{seed, generation, {}};
    const DetailedSweep detailed(toadstool, detail, spots);
    const Sweep sweep = detailed.sweep();
    const Rgb& cap = toadstool.capColor;
    for (const PieceOfObject& piece : pieces) {
        Part part;
        part.name = pieceName(piece.piece);
        // Object 1 is lit in the cap colour, object 2 in white, as in the viewer.
        const bool inCapColour = piece.object == 1 && spots == SpotStyle::cut;
        part.color = inCapColour ? std::array<float, 3>{cap.red, cap.green, cap.blue}
                                 : std::array<float, 3>{1, 1, 1};
        // Each facet of the cap and the stem has four corners of its own; the spots are few.
        const size_t facets = size_t(sweep.sectors) * size_t(sweep.cap.samples - 1);
        MeshSink sink(part, scale, piece.piece == Piece::spots ? 0 : 4 * facets);
        sweepPiece(sink, sweep, detailed.capGrid(), piece.piece, detailed.stemUvs());
        mesh.parts.push_back(std::move(part));
    }
    return mesh;
}

}  // namespace zelkrin::internal
