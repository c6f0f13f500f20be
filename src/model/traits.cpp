/*
 * Checks the traits a caller sets, writes them into the values a toadstool grows from, and reads
 * such values back as traits. One table binds number traits to their places in those values, and
 * the ranges are built from it in the same order, so index k means the same trait in both.
 * withTraits passes a set number through its range before the binding writes it, then handles
 * colours, then spots. overlaid merges two sets without checking ranges, which is left to
 * withTraits. Refusals are thrown as std::invalid_argument.
 */
#include "model/traits.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "model/spots.h"

namespace zelkrin::internal {

namespace {

// How a number trait is read from and written to the values that a toadstool grows from.
struct Binding {
    const char* name;
    // Serves both to reach the trait in any Traits object and as its identity, which isCapHsv and
    // numberTraits compare.
    std::optional<double> Traits::*member;
    // read and write are inverses in the trait's own unit, apart from the rounding that `kept`
    // describes. `kept` has to match what write stores, or the range check would judge another
    // number than the one that is kept.
    double (*read)(const TraitValues&);
    void (*write)(TraitValues&, double);
    Keeping kept;
};

// The one argument becomes the name, the Traits member and the shape field, so the three must be
// spelled alike. The lambdas capture nothing, which lets them convert to plain function pointers.
#define ZELKRIN_SHAPE_TRAIT(field)                                                    \
    Binding {                                                                         \
#field, &Traits::field, [](const TraitValues& v) { return double(v.shape.field); }, \
            [](TraitValues& v, double x) { v.shape.field = static_cast<float>(x); }, keptAsFloat \
    }

// The number traits of <zelkrin/traits.h>, in its order.
constexpr size_t bindingCount = 13;

// In the order of <zelkrin/traits.h>. The hue is kept in sixths of a turn, as the six
// sectors of the colour conversion take it, and given in degrees (sixthsOfDegrees).
const Binding (&bindings())[bindingCount] {
    // Static storage keeps the returned reference valid after the call. The return type fixes the
    // length at bindingCount, so a row added without raising that count does not compile.
    static constexpr Binding table[] = {
        ZELKRIN_SHAPE_TRAIT(capCrown),
        ZELKRIN_SHAPE_TRAIT(capWidth),
        ZELKRIN_SHAPE_TRAIT(capHeight),
        ZELKRIN_SHAPE_TRAIT(capTuck),
        ZELKRIN_SHAPE_TRAIT(capRim),
        ZELKRIN_SHAPE_TRAIT(stemSwell),
        ZELKRIN_SHAPE_TRAIT(stemShoulder),
        {"stemBulge", &Traits::stemBulge, [](const TraitValues& v) { return v.shape.stemBulge; },
         [](TraitValues& v, double x) { v.shape.stemBulge = x; }, keptExactly},
        ZELKRIN_SHAPE_TRAIT(stemBulgeHeight),
        ZELKRIN_SHAPE_TRAIT(stemFoot),
        {"capHue", &Traits::capHue,
         [](const TraitValues& v) { return degreesOfSixths(v.capHsv.hue); },
         [](TraitValues& v, double x) { v.capHsv.hue = sixthsOfDegrees(x); }, keptAsSixths},
        {"capSaturation", &Traits::capSaturation,
         [](const TraitValues& v) { return double(v.capHsv.saturation); },
         [](TraitValues& v, double x) { v.capHsv.saturation = static_cast<float>(x); },
         keptAsFloat},
        {"capValue", &Traits::capValue, [](const TraitValues& v) { return double(v.capHsv.value); },
         [](TraitValues& v, double x) { v.capHsv.value = static_cast<float>(x); }, keptAsFloat},
    };
    return table;
}

#undef ZELKRIN_SHAPE_TRAIT

// Degrees in a turn: the hue's range.
constexpr double fullTurn = 360.0;

// The values that draws of all zeros, or all ones, give.
TraitValues valuesAtDraw(double u) {
    // One u for each of the ten shape draws. Entries missing from the list would be filled with 0
    // and not u, so it has to grow with shapeDrawCount.
    const double draws[shapeDrawCount] = {u, u, u, u, u, u, u, u, u, u};
    TraitValues values;
    values.shape = shapeTraitsFromDraws(draws);
    values.capHsv = capHsvFromDraws(u, u, u);
    return values;
}

template <typename Holder>
NumberTrait<Holder> withRange(const char* name, std::optional<double> Holder::*member,
                              double atZero, double atOne, Keeping kept) {
    // The ends are sorted because a trait may fall as its draw rises, and the checks rely on low
    // <= high.
    return {name, member, std::fmin(atZero, atOne), std::fmax(atZero, atOne), kept};
}

// The shortest decimal that reads back as `value` where both are kept as `kept` keeps
// them; without an exponent where the value is one a person would write without one.
std::string shortestText(double value, Keeping kept) {
    // %g switches to an exponent when the digits are too few: 300 prints as 3e+02 at one and two
    // digits and as 300 at three. For plain values the loop goes on until the exponent is gone,
    // which 17 digits always allow below 1e15.
    const bool plain = std::fabs(value) >= 1e-4 && std::fabs(value) < 1e15;
    // Comparing kept values lets a float's 0.1, which is 0.10000000149 as a double, print as 0.1.
    // Seventeen digits bring back any finite double, so the last try always holds.
    const double wanted = kept(value);
    char text[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        const double back = kept(std::strtod(text, nullptr));
        // NaN is unequal even to itself, so it is matched separately and the loop can stop at
        // once.
        const bool same = back == wanted || (std::isnan(back) && std::isnan(wanted));
        if (same && (!plain || !std::strchr(text, 'e'))) break;
    }
    return text;
}

template <typename Holder>
std::string rangeText(const NumberTrait<Holder>& trait) {
    return "from " + shortestText(trait.low, trait.kept) + " to " +
           shortestText(trait.high, trait.kept);
}

[[noreturn]] void refuse(const std::string& message) {
    throw std::invalid_argument(message);
}

// The trait's value, checked against its range.
template <typename Holder>
double checked(const NumberTrait<Holder>& trait, const std::string& name, double value) {
    // The kept value is compared because a limit may itself be a rounded float. With a high of 0.7
    // as a float, 0.699999988, a given 0.7 would be too large as a double but rounds to the limit
    // and passes.
    const double kept = trait.kept(value);
    // Written as a negation so that NaN, for which both comparisons are false, is refused.
    if (!(kept >= trait.low && kept <= trait.high)) {
        refuse(name + " must be " + rangeText(trait) + ", not " + numberText(value));
    }
    // Hands back the unrounded number; the rounding is left to whoever stores it.
    return value;
}

void checkColor(const char* name, const Color& color) {
    for (float channel : color) {
        if (!(channel >= 0.0f && channel <= 1.0f)) {
            refuse(std::string(name) + " must hold red, green and blue from 0 to 1, not " +
                   numberText(channel));
        }
    }
}

Rgb rgbOf(const Color& c) {
    return {c[0], c[1], c[2]};
}

Color colorOf(const Rgb& c) {
    return {c.red, c.green, c.blue};
}

void applySpots(TraitValues& values, const Traits& set) {
    // The count comes first because the list below is measured against it. Without a count in
    // `set`, the one already in `values` is the limit: with 5 there, a list of 6 is refused.
    if (set.spotCount) {
        if (*set.spotCount < 0 || *set.spotCount > largestSpotCount) {
            refuse("spotCount must be from 0 to " + std::to_string(largestSpotCount) + ", not " +
                   std::to_string(*set.spotCount));
        }
        values.spotCount = *set.spotCount;
    }
    if (int(set.spots.size()) > values.spotCount) {
        refuse("spots sets " + std::to_string(set.spots.size()) + " spots, more than the " +
               std::to_string(values.spotCount) + " of spotCount");
    }
    for (size_t n = 0; n < set.spots.size(); ++n) {
        const std::string name = "spots[" + std::to_string(n) + "].";
        const SpotTraits& spot = set.spots[n];
        // Picked by position, so place and size must stay first and second in spotTraits().
        const NumberTrait<SpotTraits>& place = spotTraits()[0];
        const NumberTrait<SpotTraits>& size = spotTraits()[1];
        // Parts left unset keep what `values` holds, so a spot with only a size stays at its
        // place.
        if (spot.place) values.spots[n].place = checked(place, name + "place", *spot.place);
        if (spot.size) {
            values.spots[n].size = static_cast<float>(checked(size, name + "size", *spot.size));
        }
    }
}

// The hue, saturation and value that capColor takes the place of.
bool isCapHsv(const NumberTrait<Traits>& trait) {
    return trait.member == &Traits::capHue || trait.member == &Traits::capSaturation ||
           trait.member == &Traits::capValue;
}

}  // namespace

double keptExactly(double value) {
    return value;
}

double keptAsFloat(double value) {
    return double(static_cast<float>(value));
}

// Rounds in sixths of a turn, not in degrees: 100 becomes 1.66666663 as a float and comes back as
// about 99.9999976.
double keptAsSixths(double degrees) {
    return 60.0 * double(static_cast<float>(degrees / 60.0));
}

std::string numberText(double value, Keeping kept) {
    return shortestText(value, kept);
}

const std::vector<NumberTrait<Traits>>& numberTraits() {
    // Built once, on the first call, and not changed afterwards, so pointers from numberTraitNamed
    // stay valid.
    static const std::vector<NumberTrait<Traits>> traits = [] {
        const TraitValues atZero = valuesAtDraw(0.0), atOne = valuesAtDraw(1.0);
        std::vector<NumberTrait<Traits>> t;
        for (const Binding& b : bindings()) {
            // The hue runs a full turn, though its draw at 1 reads as 300 degrees.
            const double high = b.member == &Traits::capHue ? fullTurn : b.read(atOne);
            t.push_back(withRange(b.name, b.member, b.read(atZero), high, b.kept));
        }
        return t;
    }();
    return traits;
}

const std::array<ColorTrait, 3>& colorTraits() {
    // withTraits and overlaid loop over this list, but withTraits stores and traitsFrom reads each
    // colour by name, so a new entry needs lines there too.
    static const std::array<ColorTrait, 3> traits = {{
        {"capColor", &Traits::capColor},
        {"spotColor", &Traits::spotColor},
        {"stemColor", &Traits::stemColor},
    }};
    return traits;
}

// Needs the exact spelling, case included, and gives null for an unknown name.
const NumberTrait<Traits>* numberTraitNamed(const std::string& name) {
    for (const NumberTrait<Traits>& trait : numberTraits()) {
        if (name == trait.name) return &trait;
    }
    return nullptr;
}

const std::vector<NumberTrait<SpotTraits>>& spotTraits() {
    static const std::vector<NumberTrait<SpotTraits>> traits = {
        withRange("place", &SpotTraits::place, 0.0, 1.0, keptExactly),
        withRange("size", &SpotTraits::size, double(spotSizeFromDraw(0.0)),
                  double(spotSizeFromDraw(1.0)), keptAsFloat),
    };
    return traits;
}

// `values` is a copy, so a refusal halfway leaves the caller's own untouched.
TraitValues withTraits(TraitValues values, const Traits& set) {
    const auto& ranges = numberTraits();
    for (size_t k = 0; k < ranges.size(); ++k) {
        const std::optional<double>& value = set.*ranges[k].member;
        if (value) bindings()[k].write(values, checked(ranges[k], ranges[k].name, *value));
    }
    for (const NumberTrait<Traits>& trait : ranges) {
        // Either form alone is accepted; together they are refused, so neither silently wins.
        if (set.capColor && isCapHsv(trait) && set.*trait.member) {
            refuse(std::string("capColor and ") + trait.name +
                   " both set the cap's colour: give one of them");
        }
    }
    for (const ColorTrait& trait : colorTraits()) {
        if (set.*trait.member) checkColor(trait.name, *(set.*trait.member));
    }
    if (set.capColor) values.capColor = rgbOf(*set.capColor);
    if (set.spotColor) values.spotColor = rgbOf(*set.spotColor);
    if (set.stemColor) values.stemColor = rgbOf(*set.stemColor);
    applySpots(values, set);
    return values;
}

Traits overlaid(Traits under, const Traits& over) {
    // The upper set decides the form of the cap colour: a capColor over a capHue leaves only the
    // capColor. Clearing comes before copying, so an upper set that holds both forms keeps both,
    // and withTraits refuses it.
    const bool overHsv = over.capHue || over.capSaturation || over.capValue;
    if (over.capColor) under.capHue = under.capSaturation = under.capValue = std::nullopt;
    if (overHsv) under.capColor.reset();
    for (const NumberTrait<Traits>& trait : numberTraits()) {
        if (over.*trait.member) under.*trait.member = over.*trait.member;
    }
    for (const ColorTrait& trait : colorTraits()) {
        if (over.*trait.member) under.*trait.member = over.*trait.member;
    }
    if (over.spotCount) {
        // Spots set beneath, past a count set above, go with the spots they set.
        under.spotCount = over.spotCount;
        // A count of 3 over six spots cuts the list to three. A negative count must not reach
        // resize, where it would turn into a huge size; it stays in spotCount for withTraits to
        // refuse.
        if (*over.spotCount >= 0 && int(under.spots.size()) > *over.spotCount)
            under.spots.resize(size_t(*over.spotCount));
    }
    // Only lengthens the list; spots are then merged part by part, so a size beneath survives a
    // place set above.
    if (under.spots.size() < over.spots.size()) under.spots.resize(over.spots.size());
    for (size_t n = 0; n < over.spots.size(); ++n) {
        for (const NumberTrait<SpotTraits>& trait : spotTraits()) {
            const std::optional<double>& value = over.spots[n].*trait.member;
            if (value) under.spots[n].*trait.member = value;
        }
    }
    return under;
}

Traits traitsFrom(const TraitValues& values) {
    Traits traits;
    const auto& ranges = numberTraits();
    for (size_t k = 0; k < ranges.size(); ++k) {
        // With a capColor present the hue, saturation and value are left out, since withTraits
        // would refuse the two together.
        if (!(values.capColor && isCapHsv(ranges[k])))
            traits.*ranges[k].member = bindings()[k].read(values);
    }
    if (values.capColor) traits.capColor = colorOf(*values.capColor);
    traits.spotColor = colorOf(values.spotColor);
    traits.stemColor = colorOf(values.stemColor);
    traits.spotCount = values.spotCount;
    // Lists exactly spotCount spots, so the list fits the count when the traits are applied again.
    for (int n = 0; n < values.spotCount; ++n) {
        traits.spots.push_back({values.spots[n].place, double(values.spots[n].size)});
    }
    return traits;
}

}  // namespace zelkrin::internal
