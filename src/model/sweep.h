// Facets of a surface of revolution: one profile segment turned through one of 64 sectors;
// and the pieces of a toadstool that the sweeps make, with the display list of each.
#pragma once

#include <array>

#include "model/clipper.h"
#include "model/toadstool.h"

namespace zelkrin::internal {

constexpr int sectorCount = 64;

// A sector's first angle s pi / 32, its second (s + 1) pi / 32 and its middle, as cosine
// and sine; the same for every sweep.
struct SectorAngles {
    double cos0, sin0;
    double cos1, sin1;
    double cosMid, sinMid;
};

const std::array<SectorAngles, sectorCount>& sectorAngles();

// Corners C0 ... C3 (x y z each) run counter-clockwise seen from the side the normal
// points to: C0, C1 on sample L at the sector's first and second angle, C2, C3 on
// sample L + 1 at the second and first. The stem's facets are handed on in double.
struct SweptFacet {
    double corners[12];
    double normal[3];
};

// Sample i of the profile turned to the angle whose cosine and sine are given.
template <typename T>
void ringPoint(const Profile& profile, int i, double cosine, double sine, T point[3]) {
    const double radius = profile.radius[i];
    point[0] = T(radius * cosine);
    point[1] = profile.height[i];
    point[2] = T(radius * sine);
}

// The normal of segment L's facet in a sector, turned to the sector's middle angle.
template <typename T>
void facetNormal(const SegmentNormals& normals, const SectorAngles& a, int segment, T normal[3]) {
    const double radial = normals.radial[segment];
    normal[0] = T(radial * a.cosMid);
    normal[1] = normals.vertical[segment];
    normal[2] = T(radial * a.sinMid);
}

inline SweptFacet sweptFacet(const Profile& profile, const SegmentNormals& normals,
                             const SectorAngles& a, int segment) {
    SweptFacet facet;
    ringPoint(profile, segment, a.cos0, a.sin0, &facet.corners[0]);
    ringPoint(profile, segment, a.cos1, a.sin1, &facet.corners[3]);
    ringPoint(profile, segment + 1, a.cos1, a.sin1, &facet.corners[6]);
    ringPoint(profile, segment + 1, a.cos0, a.sin0, &facet.corners[9]);
    facetNormal(normals, a, segment, facet.normal);
    return facet;
}

// The cap's facet corners, where sector boundary b (angle b pi / 32, b = 0 ... 64) meets
// sample i, each the ringPoint that sweptFacet takes, with the spot field there. Computed
// once for both passes, since every corner is shared by up to four facets.
struct CapGrid {
    float points[sectorCount + 1][sampleCount][3];
    float values[sectorCount + 1][sampleCount];
};

CapGrid capGrid(const GrownToadstool& toadstool);

// Every cap facet, sector by sector, cut for `pass` against the spots.
template <typename Sink>
void sweepCap(Sink& sink, const GrownToadstool& toadstool, const CapGrid& grid, int pass) {
    const Outline& outline = toadstool.outline;
    for (int sector = 0; sector < sectorCount; ++sector) {
        const SectorAngles& angles = sectorAngles()[sector];
        for (int segment = 0; segment < segmentCount; ++segment) {
            // C0, C1 on sample L at the sector's two angles, C2, C3 on sample L + 1.
            const int at[4][2] = {{sector, segment},
                                  {sector + 1, segment},
                                  {sector + 1, segment + 1},
                                  {sector, segment + 1}};
            float corners[12];
            float values[4];
            for (int c = 0; c < 4; ++c) {
                const float* point = grid.points[at[c][0]][at[c][1]];
                for (int k = 0; k < 3; ++k) corners[3 * c + k] = point[k];
                values[c] = grid.values[at[c][0]][at[c][1]];
            }
            float normal[3];
            facetNormal(outline.capNormals, angles, segment, normal);
            drawClippedFacet(sink, corners, normal, pass, values);
        }
    }
}

// The stem, one quads primitive per sector, in double precision.
template <typename Sink>
void sweepStem(Sink& sink, const GrownToadstool& toadstool) {
    const Outline& outline = toadstool.outline;
    for (const SectorAngles& angles : sectorAngles()) {
        sink.begin(Primitive::quads);
        for (int segment = 0; segment < segmentCount; ++segment) {
            const SweptFacet facet = sweptFacet(outline.stem, outline.stemNormals, angles, segment);
            sink.normal(facet.normal[0], facet.normal[1], facet.normal[2]);
            for (int corner = 0; corner < 4; ++corner) {
                const double* p = &facet.corners[3 * corner];
                sink.vertex(p[0], p[1], p[2]);
            }
        }
        sink.end();
    }
}

// The toadstool's three pieces, each in one of the two display lists: object 1 is lit in
// the cap colour, object 2 in white.
enum class Piece { cap, spots, stem };

struct PieceOfObject {
    Piece piece;
    int object;
};

constexpr PieceOfObject pieces[3] = {
    {Piece::cap, 1},    // the cap surface outside the spots, pass 0
    {Piece::spots, 2},  // the cap inside the spots, pass 1
    {Piece::stem, 2},
};

inline const char* pieceName(Piece piece) {
    switch (piece) {
        case Piece::cap:
            return "cap";
        case Piece::spots:
            return "spots";
        case Piece::stem:
            return "stem";
    }
    return "";
}

template <typename Sink>
void sweepPiece(Sink& sink, const GrownToadstool& toadstool, const CapGrid& grid, Piece piece) {
    switch (piece) {
        case Piece::cap:
            return sweepCap(sink, toadstool, grid, 0);
        case Piece::spots:
            return sweepCap(sink, toadstool, grid, 1);
        case Piece::stem:
            return sweepStem(sink, toadstool);
    }
}

}  // namespace zelkrin::internal
