#include "model/sweep.h"

#include <cmath>

namespace zelkrin {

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

}  // namespace zelkrin
