// A toadstool's traits: the values its seed draws for its shape, its colours and its spots,
// by name. Every trait is optional: one left unset takes the seed's value, so a toadstool
// grown with no trait set is the seed's own, bit for bit. Each trait's range is the one the
// generator draws it from, so that any choice is a toadstool the sweep and the clipper
// handle; the ranges are stated here, once.
#pragma once

#include <zelkrin/limits.h>

#include <array>
#include <optional>
#include <vector>

namespace zelkrin {

// One spot's place and size; either may be left to the seed.
struct SpotTraits {
    std::optional<double> place;  // 0 to 1: from the apex (0) down to the cap's widest point (1)
    std::optional<double> size;   // 0.5 to 3: the square of the spot's radius

    friend bool operator==(const SpotTraits& a, const SpotTraits& b) {
        return a.place == b.place && a.size == b.size;
    }
};

// An sRGB colour as on screen: red, green and blue, each in [0, 1].
using Color = std::array<float, 3>;

struct Traits {
    // The cap's profile.
    std::optional<double> capCrown;   // 1 to 3.5: how broad its crown is
    std::optional<double> capWidth;   // 7 to 10.5: how wide it is
    std::optional<double> capHeight;  // 0.7 to 3: how high its dome rises
    std::optional<double> capTuck;    // 2.5 to 7: how far in its underside turns (less is more)
    std::optional<double> capRim;     // -3.3 to -0.7: how low its rim hangs (less is lower)
    // The stem's profile.
    std::optional<double> stemSwell;        // 0 to 1.3: how much its shoulder swells
    std::optional<double> stemShoulder;     // -1.9 to -0.7: where its shoulder is
    std::optional<double> stemBulge;        // 0 to 1: the share of the swell that its bulge keeps
    std::optional<double> stemBulgeHeight;  // -5 to -3.8: where its bulge is
    std::optional<double> stemFoot;         // 1.2 to 1.7: how wide its foot is
    // The cap's colour, drawn as a hue, a saturation and a value; or set whole as capColor,
    // which then takes the place of all three.
    std::optional<double> capHue;         // 0 to 360: degrees, red at 0 and 360, green at 120
    std::optional<double> capSaturation;  // 0.2 to 0.6
    std::optional<double> capValue;       // 0.4 to 1
    std::optional<Color> capColor;        // any sRGB colour
    std::optional<Color> spotColor;       // any sRGB colour; white from every seed
    std::optional<Color> stemColor;       // any sRGB colour; white from every seed
    // The spots: spotCount of them (0 to largestSpotCount, 5 from every seed); spots[n] sets
    // spot n's place and size, and needs n below the count. Spots past the seed's five are
    // drawn as the seed's are, after them, so the first ones keep their places.
    std::optional<int> spotCount;
    std::vector<SpotTraits> spots;

    friend bool operator==(const Traits& a, const Traits& b);
    friend bool operator!=(const Traits& a, const Traits& b) { return !(a == b); }
};

inline bool operator==(const Traits& a, const Traits& b) {
    return a.capCrown == b.capCrown && a.capWidth == b.capWidth && a.capHeight == b.capHeight &&
           a.capTuck == b.capTuck && a.capRim == b.capRim && a.stemSwell == b.stemSwell &&
           a.stemShoulder == b.stemShoulder && a.stemBulge == b.stemBulge &&
           a.stemBulgeHeight == b.stemBulgeHeight && a.stemFoot == b.stemFoot &&
           a.capHue == b.capHue && a.capSaturation == b.capSaturation && a.capValue == b.capValue &&
           a.capColor == b.capColor && a.spotColor == b.spotColor && a.stemColor == b.stemColor &&
           a.spotCount == b.spotCount && a.spots == b.spots;
}

}  // namespace zelkrin
