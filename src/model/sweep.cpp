#include "model/sweep.h"

#include <cmath>

namespace zelkrin::internal {

const std::array<SectorAngles, sectorCount>& sectorAngles() {
    static const std::array<SectorAngles, sectorCount> table = [] {
        std::array<SectorAngles, sectorCount> angles;
        for (int sector = 0; sector < sectorCount; ++sector) {
            const double angle0 = sector * M_PI / 32;
            const double angle1 = (sector + 1) * M_PI / 32;
            const double midAngle = angle0 + M_PI / 64;
            angles[sector] = {std::cos(angle0), std::sin(angle0),   std::cos(angle1),
                              std::sin(angle1), std::cos(midAngle), std::sin(midAngle)};
        }
        return angles;
    }();
    return table;
}

CapGrid capGrid(const GrownToadstool& toadstool) {
    const Profile& cap = toadstool.outline.cap;
    CapGrid grid;
    for (int boundary = 0; boundary <= sectorCount; ++boundary) {
        // The last boundary, at 2 pi, is the second angle of the last sector.
        const SectorAngles& a = sectorAngles()[boundary < sectorCount ? boundary : sectorCount - 1];
        const double c = boundary < sectorCount ? a.cos0 : a.cos1;
        const double s = boundary < sectorCount ? a.sin0 : a.sin1;
        for (int i = 0; i < sampleCount; ++i) {
            float* point = grid.points[boundary][i];
            ringPoint(cap, i, c, s, point);
            grid.values[boundary][i] = spotValue(point, toadstool.spots);
        }
    }
    return grid;
}

}  // namespace zelkrin::internal
