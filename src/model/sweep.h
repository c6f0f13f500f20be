// Facets of a surface of revolution: one profile segment turned through one of 64 sectors.
#pragma once

#include <cmath>

#include "model/clipper.h"
#include "model/profile.h"

namespace zelkrin {

constexpr int sectorCount = 64;

// Corners C0 ... C3 (x y z each) run counter-clockwise seen from the side the normal
// points to: C0, C1 on sample L at the sector's first and second angle, C2, C3 on
// sample L + 1 at the second and first. T is the precision the facet is stored in.
template <typename T>
struct SweptFacet {
    T corners[12];
    T normal[3];
};

template <typename T>
SweptFacet<T> sweptFacet(const Profile& profile, const SegmentNormals& normals, int sector,
                         int segment) {
    const double angle0 = sector * M_PI / 32;
    const double angle1 = (sector + 1) * M_PI / 32;
    const double midAngle = angle0 + M_PI / 64;
    const double radius0 = profile.radius[segment];
    const double radius1 = profile.radius[segment + 1];
    const T height0 = profile.height[segment];
    const T height1 = profile.height[segment + 1];
    const double radial = normals.radial[segment];
    return SweptFacet<T>{
        {
            T(radius0 * std::cos(angle0)),
            height0,
            T(radius0 * std::sin(angle0)),
            T(radius0 * std::cos(angle1)),
            height0,
            T(radius0 * std::sin(angle1)),
            T(radius1 * std::cos(angle1)),
            height1,
            T(radius1 * std::sin(angle1)),
            T(radius1 * std::cos(angle0)),
            height1,
            T(radius1 * std::sin(angle0)),
        },
        {T(radial * std::cos(midAngle)), normals.vertical[segment], T(radial * std::sin(midAngle))},
    };
}

// The profiles of one toadstool and their segment normals.
struct Outline {
    Profile cap;
    Profile stem;
    SegmentNormals capNormals;
    SegmentNormals stemNormals;
};

// Every cap facet, sector by sector, cut for `pass` against the spots.
template <typename Sink>
void sweepCap(Sink& sink, const Outline& outline, int pass) {
    for (int sector = 0; sector < sectorCount; ++sector) {
        for (int segment = 0; segment < segmentCount; ++segment) {
            const SweptFacet<float> facet =
                sweptFacet<float>(outline.cap, outline.capNormals, sector, segment);
            clipFacet(sink, facet.corners, facet.normal, pass);
        }
    }
}

// The stem, one GL_QUADS primitive per sector, in double precision.
template <typename Sink>
void sweepStem(Sink& sink, const Outline& outline) {
    for (int sector = 0; sector < sectorCount; ++sector) {
        sink.begin(GL_QUADS);
        for (int segment = 0; segment < segmentCount; ++segment) {
            const SweptFacet<double> facet =
                sweptFacet<double>(outline.stem, outline.stemNormals, sector, segment);
            sink.normal(facet.normal[0], facet.normal[1], facet.normal[2]);
            for (int corner = 0; corner < 4; ++corner) {
                const double* p = &facet.corners[3 * corner];
                sink.vertex(p[0], p[1], p[2]);
            }
        }
        sink.end();
    }
}

}  // namespace zelkrin
