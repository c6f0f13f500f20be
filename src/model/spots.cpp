#include "model/spots.h"

#include <cmath>

namespace zelkrin {

Spot spots[spotCount];

float spotValue(const float point[3]) {
    float best = farFromSpots;
    for (const Spot& spot : spots) {
        const double dx = double(spot.x) - point[0];
        const double dy = double(spot.y) - point[1];
        const double dz = double(spot.z) - point[2];
        // The summation order is part of the result: it decides ties at the spot boundary.
        const double q = (dz * dz + dy * dy + dx * dx) / spot.radiusSq;
        if (q < best) best = static_cast<float>(q);
    }
    return best;
}

Spot placeSpot(int n, const Profile& cap, int segment, double sizeDraw) {
    const double angle = n * (0.4 * M_PI);
    const double radius = cap.radius[segment];
    return Spot{
        static_cast<float>(radius * std::cos(angle)),
        cap.height[segment],
        static_cast<float>(radius * std::sin(angle)),
        static_cast<float>(0.5 + 2.5 * sizeDraw),
    };
}

}  // namespace zelkrin
