// The spots of a cap and the spot field around them.
#pragma once

#include <vector>

#include "model/profile.h"

namespace zelkrin::internal {

// The generator's own spots on every cap; traits may ask for more, or none.
constexpr int spotCount = 5;

struct Spot {
    float x;
    float y;
    float z;
    float radiusSq;
};

using Spots = std::vector<Spot>;

// Field value far from every spot, and the cap it puts on the field.
constexpr float farFromSpots = 9999.0f;

// Smallest squared distance to a spot centre over that spot's radiusSq; at most 1 is inside.
float spotValue(const float point[3], const Spots& spots);

// Spot n of the cap on cap sample `segment`, turned to its angle: n * 0.4 pi for the five of
// the generator, and for each later round of five the same angles turned on by a golden
// share of a step, so that added spots fall between the earlier ones.
Spot placeSpot(int n, const Profile& cap, int segment, float radiusSq);

// A spot's squared radius from its size draw.
float spotSizeFromDraw(double sizeDraw);

}  // namespace zelkrin::internal
