// A toadstool's traits: the values its stream draws, by name, with those a caller set in
// place of the seed's.
#pragma once

#include <zelkrin/traits.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/color.h"
#include "model/profile.h"
#include "model/spots.h"

namespace zelkrin::internal {

using zelkrin::Color;
using zelkrin::SpotTraits;
using zelkrin::Traits;

// A spot as drawn: its place down the cap's upper side and its squared radius.
struct SpotDraw {
    double place;
    float size;
};

// Every value a toadstool grows from. The spots hold largestSpotCount draws, the seed's
// own first, and the toadstool has the first spotCount of them.
struct TraitValues {
    ShapeTraits shape;
    Hsv capHsv;
    std::optional<Rgb> capColor;  // set whole, in place of the hue, saturation and value
    Rgb spotColor = white;
    Rgb stemColor = white;
    int spotCount = internal::spotCount;
    std::vector<SpotDraw> spots;
};

// A trait's value as the model keeps it, in the trait's own units: exactly, or rounded once
// to float, or (the hue) rounded once to float in sixths of a turn.
using Keeping = double (*)(double);
double keptExactly(double value);
double keptAsFloat(double value);
double keptAsSixths(double degrees);

// A number trait: its name, where Traits holds it and the range it may take, ends included.
template <typename Holder>
struct NumberTrait {
    const char* name;
    std::optional<double> Holder::*member;
    double low;
    double high;
    Keeping kept;
};

// The toadstool's number traits in the order of <zelkrin/traits.h>, and a spot's two; their
// ranges are those of the generator's draws at 0 and at 1.
const std::vector<NumberTrait<Traits>>& numberTraits();
const std::vector<NumberTrait<SpotTraits>>& spotTraits();

// The number trait of that name, or null.
const NumberTrait<Traits>* numberTraitNamed(const std::string& name);

// A colour trait: its name and where Traits holds it; capColor, spotColor, stemColor.
struct ColorTrait {
    const char* name;
    std::optional<Color> Traits::*member;
};
const std::array<ColorTrait, 3>& colorTraits();

// The seed's values with the traits that are set put in their place. Throws
// std::invalid_argument naming the first trait that is out of its range, not a finite
// number, or in conflict with another (capColor with a hue, a saturation or a value; a spot
// past the count).
TraitValues withTraits(TraitValues seeds, const Traits& set);

// The traits of `under` with those set in `over` in their place: a cap colour set whole
// takes the place of a hue, a saturation and a value beneath it, and they of it; a spot's
// place and size each of the one beneath.
Traits overlaid(Traits under, const Traits& over);

// The values as traits, every one set but capColor, which is set only where it was.
Traits traitsFrom(const TraitValues& values);

// A number as messages and JSON give it, in as few digits as read back as the same value
// where it is kept as `kept` keeps it.
std::string numberText(double value, Keeping kept = keptExactly);

}  // namespace zelkrin::internal
