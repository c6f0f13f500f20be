#include "mesh/toadstool_mesh.h"

#include "model/detailed_sweep.h"

namespace zelkrin::internal {

Mesh buildToadstoolMesh(const GrownToadstool& toadstool, std::uint32_t seed, int generation,
                        double scale, int detail, SpotStyle spots) {
    Mesh mesh{seed, generation, {}};
    const DetailedSweep detailed(toadstool, detail, spots);
    const Sweep sweep = detailed.sweep();
    for (const PieceOfObject& piece : pieces) {
        Part part;
        part.name = pieceName(piece.piece);
        // A painted cap is white under its texture, which holds the colours.
        const Rgb color = piece.object == 1 && spots == SpotStyle::painted
                              ? white
                              : pieceColor(toadstool, piece.piece);
        part.color = {color.red, color.green, color.blue};
        // Each facet of the cap and the stem has four corners of its own and two triangles;
        // the spots are few.
        const size_t facets =
            piece.piece == Piece::spots ? 0 : size_t(sweep.sectors) * size_t(sweep.cap.samples - 1);
        part.indices.reserve(6 * facets);
        MeshSink sink(part, scale, 4 * facets);
        if (spots == SpotStyle::cut || piece.piece == Piece::stem) {
            sweepPiece(sink, sweep, detailed.capGrid(), piece.piece, detailed.stemUvs());
        } else if (piece.piece == Piece::cap) {
            sweepPaintedCap(sink, detailed.paintedCap());
        }  // a painted cap has no spots of its own: its texture holds them
        mesh.parts.push_back(std::move(part));
    }
    return mesh;
}

}  // namespace zelkrin::internal
