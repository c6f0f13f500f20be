// The cap's colour and its spots painted into the cap's texture-coordinate disc, for a cap
// swept with its spots painted (SpotStyle::painted): a coarse level then shows the spots
// as the finest one does, while its geometry stays coarse.
#pragma once

#include <array>
#include <cmath>
#include <string>

#include "mesh/png.h"
#include "model/toadstool.h"

namespace zelkrin::internal {

// The cap's point at texture coordinates (u, v) of its disc: the distance from the centre
// is half the share of the profile's length (ProfileArc), the angle the sweep's. The
// toadstool must outlive it.
class CapOfTexture {
public:
    explicit CapOfTexture(const GrownToadstool& toadstool)
        : toadstool_(toadstool), arc_(toadstool.controls.cap) {}

    // The point in the model's frame, x y z; meaningful where (u, v) lies in the disc.
    std::array<float, 3> point(double u, double v) const;
    // Whether it lies in a spot; outside the disc nothing does.
    bool inSpot(double u, double v) const;
    // How far the point lies outside every spot's sphere, negative inside one.
    double clearance(double u, double v) const;
    // How far at most the point moves for a unit move of (u, v): twice the profile's length
    // along the radius, at most as much around it (the apex is on the axis), so the square
    // root of two times that in all.
    double reach() const { return 2 * std::sqrt(2.0) * arc_.length(); }

private:
    const GrownToadstool& toadstool_;
    ProfileArc arc_;
};

// Whether `size` pixels on a side make a spot texture: a power of two from
// smallestTextureSize to largestTextureSize.
bool isUsableTextureSize(int size);

// "a power of two from 64 to 4096", as messages and help texts give the range.
std::string textureSizeRangeText();

// An RGB picture `size` pixels square: each pixel the colour of the cap's point that its
// texture coordinates map to, white where the spot field there is at most 1 as the clipper
// decides it, the cap colour elsewhere and outside the disc, and along the spots' outlines
// the two mixed in linear light by the share of the pixel inside a spot. Throws
// std::invalid_argument for a size that is not usable.
Image spotTexture(const GrownToadstool& toadstool, int size);

}  // namespace zelkrin::internal
