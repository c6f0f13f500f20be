#include "model/sweep.h"

#include <cmath>
#include <vector>

namespace zelkrin::internal {

namespace {

// Boundary b's cosine and sine: sector b's first angle, or the last sector's second.
void boundaryAngle(const Sweep& sweep, int boundary, double& cosine, double& sine) {
    if (boundary < sweep.sectors) {
        cosine = sweep.angles[boundary].cos0;
        sine = sweep.angles[boundary].sin0;
    } else {
        cosine = sweep.angles[sweep.sectors - 1].cos1;
        sine = sweep.angles[sweep.sectors - 1].sin1;
    }
}

// The arc length along the profile from its first sample to each, over the whole length.
std::vector<double> arcFractions(const SampledProfile& profile) {
    std::vector<double> arc(profile.samples, 0.0);
    for (int i = 1; i < profile.samples; ++i) {
        arc[i] = arc[i - 1] + std::hypot(double(profile.radius[i]) - profile.radius[i - 1],
                                         double(profile.height[i]) - profile.height[i - 1]);
    }
    const double length = arc.back();
    for (double& a : arc) a /= length;
    return arc;
}

}  // namespace

void fillSectorAngles(int sectors, SectorAngles angles[]) {
    const double halfTurn = sectors / 2.0;
    for (int sector = 0; sector < sectors; ++sector) {
        const double angle0 = sector * M_PI / halfTurn;
        const double angle1 = (sector + 1) * M_PI / halfTurn;
        const double midAngle = angle0 + M_PI / sectors;
        angles[sector] = {std::cos(angle0), std::sin(angle0),   std::cos(angle1),
                          std::sin(angle1), std::cos(midAngle), std::sin(midAngle)};
    }
}

const std::array<SectorAngles, sectorCount>& sectorAngles() {
    static const std::array<SectorAngles, sectorCount> table = [] {
        std::array<SectorAngles, sectorCount> angles;
        fillSectorAngles(sectorCount, angles.data());
        return angles;
    }();
    return table;
}

SampledProfile sampledProfile(const Profile& profile, const SegmentNormals& normals) {
    return {sampleCount, profile.radius, profile.height, normals.radial, normals.vertical};
}

Sweep viewerSweep(const Outline& outline) {
    return {sectorCount, sectorAngles().data(), sampledProfile(outline.cap, outline.capNormals),
            sampledProfile(outline.stem, outline.stemNormals)};
}

void fillCapGrid(const Sweep& sweep, const Spots& spots, float points[], float values[]) {
    const int samples = sweep.cap.samples;
    for (int boundary = 0; boundary <= sweep.sectors; ++boundary) {
        double c, s;
        boundaryAngle(sweep, boundary, c, s);
        for (int i = 0; i < samples; ++i) {
            const int at = boundary * samples + i;
            ringPoint(sweep.cap, i, c, s, &points[3 * at]);
            values[at] = spotValue(&points[3 * at], spots);
        }
    }
}

CapGrid capGrid(const GrownToadstool& toadstool) {
    CapGrid grid;
    fillCapGrid(viewerSweep(toadstool.outline), toadstool.spots, &grid.points[0][0][0],
                &grid.values[0][0]);
    return grid;
}

void fillCapUvs(const Sweep& sweep, float uvs[]) {
    const std::vector<double> arc = arcFractions(sweep.cap);
    const int samples = sweep.cap.samples;
    for (int boundary = 0; boundary <= sweep.sectors; ++boundary) {
        double c, s;
        boundaryAngle(sweep, boundary, c, s);
        for (int i = 0; i < samples; ++i) {
            const double distance = 0.5 * arc[i];
            float* uv = &uvs[2 * (boundary * samples + i)];
            uv[0] = static_cast<float>(0.5 + distance * c);
            uv[1] = static_cast<float>(0.5 + distance * s);
        }
    }
}

void fillStemUvs(const Sweep& sweep, float us[], float vs[]) {
    for (int boundary = 0; boundary <= sweep.sectors; ++boundary) {
        us[boundary] = static_cast<float>(1.0 - double(boundary) / sweep.sectors);
    }
    const std::vector<double> arc = arcFractions(sweep.stem);
    for (int i = 0; i < sweep.stem.samples; ++i) vs[i] = static_cast<float>(arc[i]);
}

}  // namespace zelkrin::internal
