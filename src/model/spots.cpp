#include "model/spots.h"

#include <cmath>

namespace zelkrin::internal {

namespace {

struct Direction {
    double cos;
    double sin;
};

// The five spot angles n * 0.4 pi are the same for every cap.
const std::array<Direction, spotCount>& spotDirections() {
    static const std::array<Direction, spotCount> directions = [] {
        std::array<Direction, spotCount> d;
        for (int n = 0; n < spotCount; ++n) {
            const double angle = n * (0.4 * M_PI);
            d[n] = {std::cos(angle), std::sin(angle)};
        }
        return d;
    }();
    return directions;
}

}  // namespace

float spotValue(const float point[3], const Spots& spots) {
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
    const Direction& direction = spotDirections()[n];
    const double radius = cap.radius[segment];
    return Spot{
        static_cast<float>(radius * direction.cos),
        cap.height[segment],
        static_cast<float>(radius * direction.sin),
        static_cast<float>(0.5 + 2.5 * sizeDraw),
    };
}

}  // namespace zelkrin::internal
