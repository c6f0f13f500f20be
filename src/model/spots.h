// The five spots of a cap and the spot field around them.
#pragma once

#include <array>

#include "model/profile.h"

namespace zelkrin::internal {

constexpr int spotCount = 5;

struct Spot {
    float x;
    float y;
    float z;
    float radiusSq;
};

using Spots = std::array<Spot, spotCount>;

// Field value far from every spot, and the cap it puts on the field.
constexpr float farFromSpots = 9999.0f;

// Smallest squared distance to a spot centre over that spot's radiusSq; at most 1 is inside.
float spotValue(const float point[3], const Spots& spots);

// Spot n of the cap turned to its angle n * 0.4 pi on cap sample `segment`.
Spot placeSpot(int n, const Profile& cap, int segment, double sizeDraw);

}  // namespace zelkrin::internal
