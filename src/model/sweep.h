// Facets of a surface of revolution: one profile segment turned through one sector; the
// pieces of a toadstool that the sweeps make, with the display list of each; and the
// texture coordinates that the meshes give them.
#pragma once

#include <array>
#include <vector>

#include "model/clipper.h"
#include "model/toadstool.h"

namespace zelkrin::internal {

// The viewer's sectors around; its profiles hold half as many samples along.
constexpr int sectorCount = 64;

// A sector's first angle, its second and its middle, as cosine and sine.
struct SectorAngles {
    double cos0, sin0;
    double cos1, sin1;
    double cosMid, sinMid;
};

// `sectors` equal sectors, sector s from s pi / (sectors / 2) to the next: the viewer's
// s pi / 32 for 64, from sectorAngles().
void fillSectorAngles(int sectors, SectorAngles angles[]);

// The viewer's 64: cos and sin of s pi / 32, (s + 1) pi / 32 and s pi / 32 + pi / 64.
const std::array<SectorAngles, sectorCount>& sectorAngles();

// A sampled profile and its segments' normals, as a sweep reads them.
struct SampledProfile {
    int samples;
    const float* radius;
    const float* height;
    const float* radial;  // samples - 1 segment normals
    const float* vertical;
};

SampledProfile sampledProfile(const Profile& profile, const SegmentNormals& normals);

// All that a sweep reads at one detail: the sectors around and both profiles along.
struct Sweep {
    int sectors;
    const SectorAngles* angles;  // one per sector
    SampledProfile cap;
    SampledProfile stem;
};

// The viewer's sweep of a toadstool: 64 sectors, the outline's 32 samples.
Sweep viewerSweep(const Outline& outline);

// Corners C0 ... C3 (x y z each) run counter-clockwise seen from the side the normal
// points to: C0, C1 on sample L at the sector's first and second angle, C2, C3 on
// sample L + 1 at the second and first. The stem's facets are handed on in double.
struct SweptFacet {
    double corners[12];
    double normal[3];
};

// Sample i of the profile turned to the angle whose cosine and sine are given.
template <typename T>
void ringPoint(const SampledProfile& profile, int i, double cosine, double sine, T point[3]) {
    const double radius = profile.radius[i];
    point[0] = T(radius * cosine);
    point[1] = profile.height[i];
    point[2] = T(radius * sine);
}

// The normal of segment L's facet in a sector, turned to the sector's middle angle.
template <typename T>
void facetNormal(const SampledProfile& profile, const SectorAngles& a, int segment, T normal[3]) {
    const double radial = profile.radial[segment];
    normal[0] = T(radial * a.cosMid);
    normal[1] = profile.vertical[segment];
    normal[2] = T(radial * a.sinMid);
}

inline SweptFacet sweptFacet(const SampledProfile& profile, const SectorAngles& a, int segment) {
    SweptFacet facet;
    ringPoint(profile, segment, a.cos0, a.sin0, &facet.corners[0]);
    ringPoint(profile, segment, a.cos1, a.sin1, &facet.corners[3]);
    ringPoint(profile, segment + 1, a.cos1, a.sin1, &facet.corners[6]);
    ringPoint(profile, segment + 1, a.cos0, a.sin0, &facet.corners[9]);
    facetNormal(profile, a, segment, facet.normal);
    return facet;
}

// The cap's facet corners, where sector boundary b (b = 0 ... sectors) meets sample i, at
// [b * samples + i]: each the ringPoint that sweptFacet takes, with the spot field there,
// and where a mesh asks for them, its texture coordinates. Computed once for both passes,
// since every corner is shared by up to four facets.
struct CapGridView {
    const float* points;  // x y z each
    const float* values;
    const float* uvs;  // u v each, or null
};

// The points and spot values of the grid, (sectors + 1) * samples of each.
void fillCapGrid(const Sweep& sweep, const Spots& spots, float points[], float values[]);

// The viewer's grid, 65 boundaries by 32 samples.
struct CapGrid {
    float points[sectorCount + 1][sampleCount][3];
    float values[sectorCount + 1][sampleCount];

    CapGridView view() const { return {&points[0][0][0], &values[0][0], nullptr}; }
};

CapGrid capGrid(const GrownToadstool& toadstool);

// The length along a sampled profile from its first sample to each, as a share of the whole.
std::vector<double> arcFractions(const SampledProfile& profile);

// Texture coordinates in [0, 1]^2, v running down the picture as in glTF, from each
// sample's share of its profile's length (`fractions`, one for each sample). The cap is a
// disc around the apex: the distance from the centre is half the share, and the angle is
// the sweep's, so that the cap has no seam. The stem is a cylinder: u runs once around
// against the sweep, from 1 at its start to 0, v is the share.
void fillCapUvs(const Sweep& sweep, const double fractions[], float uvs[]);
void fillStemUvs(const Sweep& sweep, const double fractions[], float us[], float vs[]);

// Every cap facet, sector by sector, cut for `pass` against the spots.
template <typename Sink>
void sweepCap(Sink& sink, const Sweep& sweep, const CapGridView& grid, int pass) {
    const int samples = sweep.cap.samples;
    for (int sector = 0; sector < sweep.sectors; ++sector) {
        const SectorAngles& angles = sweep.angles[sector];
        for (int segment = 0; segment + 1 < samples; ++segment) {
            // C0, C1 on sample L at the sector's two angles, C2, C3 on sample L + 1.
            const int at[4] = {sector * samples + segment, (sector + 1) * samples + segment,
                               (sector + 1) * samples + segment + 1,
                               sector * samples + segment + 1};
            float corners[12];
            float values[4];
            float uvs[8];
            for (int c = 0; c < 4; ++c) {
                for (int k = 0; k < 3; ++k) corners[3 * c + k] = grid.points[3 * at[c] + k];
                values[c] = grid.values[at[c]];
                if constexpr (TakesUvs<Sink>::value) {
                    uvs[2 * c] = grid.uvs[2 * at[c]];
                    uvs[2 * c + 1] = grid.uvs[2 * at[c] + 1];
                }
            }
            float normal[3];
            facetNormal(sweep.cap, angles, segment, normal);
            drawClippedFacet(sink, corners, normal, pass, values, uvs);
        }
    }
}

// The stem's texture coordinates: u at each sector boundary, v at each sample.
struct StemUvs {
    const float* us;
    const float* vs;
};

// The stem, one quads primitive per sector, in double precision.
template <typename Sink>
void sweepStem(Sink& sink, const Sweep& sweep, const StemUvs& uvs = {}) {
    for (int sector = 0; sector < sweep.sectors; ++sector) {
        const SectorAngles& angles = sweep.angles[sector];
        sink.begin(Primitive::quads);
        for (int segment = 0; segment + 1 < sweep.stem.samples; ++segment) {
            const SweptFacet facet = sweptFacet(sweep.stem, angles, segment);
            sink.normal(facet.normal[0], facet.normal[1], facet.normal[2]);
            const int boundary[4] = {sector, sector + 1, sector + 1, sector};
            const int sample[4] = {segment, segment, segment + 1, segment + 1};
            for (int corner = 0; corner < 4; ++corner) {
                const double* p = &facet.corners[3 * corner];
                if constexpr (TakesUvs<Sink>::value) {
                    const float uv[2] = {uvs.us[boundary[corner]], uvs.vs[sample[corner]]};
                    sink.vertex(p[0], p[1], p[2], uv);
                } else {
                    sink.vertex(p[0], p[1], p[2]);
                }
            }
        }
        sink.end();
    }
}

// The toadstool's three pieces, each in one of the two display lists: object 1 is lit in
// the cap colour, object 2 in the spots' and the stem's, white unless traits set them.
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

inline const Rgb& pieceColor(const GrownToadstool& toadstool, Piece piece) {
    switch (piece) {
        case Piece::cap:
            return toadstool.capColor;
        case Piece::spots:
            return toadstool.spotColor;
        default:
            return toadstool.stemColor;
    }
}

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
void sweepPiece(Sink& sink, const Sweep& sweep, const CapGridView& grid, Piece piece,
                const StemUvs& stemUvs = {}) {
    switch (piece) {
        case Piece::cap:
            return sweepCap(sink, sweep, grid, 0);
        case Piece::spots:
            return sweepCap(sink, sweep, grid, 1);
        case Piece::stem:
            return sweepStem(sink, sweep, stemUvs);
    }
}

}  // namespace zelkrin::internal
