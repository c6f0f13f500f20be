// Traits chosen at random for property tests: each set or not, often at an end of its range.
#pragma once

#include <random>

#include "model/traits.h"

namespace zelkrin::internal {

// A random choice of traits, each set or not, anywhere in its range.
inline Traits randomTraits(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto maybe = [&] { return unit(rng) < 0.5; };
    const auto within = [&](double low, double high) {
        const double pick = unit(rng);
        return pick < 0.1 ? low : pick > 0.9 ? high : low + (high - low) * unit(rng);
    };
    Traits t;
    for (const NumberTrait<Traits>& trait : numberTraits()) {
        if (maybe()) t.*trait.member = within(trait.low, trait.high);
    }
    if (maybe()) {
        t.capHue.reset();
        t.capSaturation.reset();
        t.capValue.reset();
        t.capColor = Color{float(unit(rng)), float(unit(rng)), float(unit(rng))};
    }
    if (maybe()) t.spotColor = Color{float(unit(rng)), 0.5f, 0.0f};
    if (maybe()) t.spotCount = int(within(0, zelkrin::largestSpotCount + 0.99));
    const int count = t.spotCount.value_or(spotCount);
    for (int n = 0; n < count && maybe(); ++n) {
        SpotTraits spot;
        if (maybe()) spot.place = within(0, 1);
        if (maybe()) spot.size = within(0.5, 3);
        t.spots.push_back(spot);
    }
    return t;
}

}  // namespace zelkrin::internal
