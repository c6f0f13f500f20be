#include "model/spots.h"

#include <zelkrin/limits.h>

#include <array>
#include <cmath>

namespace zelkrin::internal {

namespace {

struct Direction {
    double cos;
    double sin;
};

// The spot angles are the same for every cap. The first five are n * 0.4 pi, bit for bit.
const std::array<Direction, largestSpotCount>& spotDirections() {
    static const std::array<Direction, largestSpotCount> directions = [] {
        const double step = 0.4 * M_PI;
        const double stagger = step * (std::sqrt(5.0) - 1.0) / 2.0;
        std::array<Direction, largestSpotCount> d;
        for (int n = 0; n < largestSpotCount; ++n) {
            const int round = n / spotCount;
            const double angle = round == 0 ? n * step : (n % spotCount) * step + round * stagger;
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

float spotSizeFromDraw(double sizeDraw) {
    return static_cast<float>(0.5 + 2.5 * sizeDraw);
}

Spot placeSpot(int n, const Profile& cap, int segment, float radiusSq) {
    const Direction& direction = spotDirections()[n];
    const double radius = cap.radius[segment];
    return Spot{
        static_cast<float>(radius * direction.cos),
        cap.height[segment],
        static_cast<float>(radius * direction.sin),
        radiusSq,
    };
}

}  // namespace zelkrin::internal
