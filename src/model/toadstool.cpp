/*
 * Turns a pseudo-random stream into toadstools in two stages: drawTraits takes the draws and
 * records them as values, and grownFrom builds geometry and colours from those values without
 * touching the stream. skipToadstool passes over one toadstool by taking the same draws, which is
 * how skipToGeneration reaches a later one. The number of draws varies, because spot segments are
 * retried until one faces upward. Any change to the order or number of draws in drawTraits must
 * therefore be matched in skipToadstool, or all later generations change.
 */
#include "model/toadstool.h"

#include <zelkrin/limits.h>

#include <algorithm>
#include <cmath>

namespace zelkrin::internal {

namespace {

// Entry k is the k-th draw; skipToadstool relies on this when it selects its draws by index.
ShapeTraits drawShape(Random& random) {
    double draws[shapeDrawCount];
    for (double& draw : draws) draw = random.unitRandom();
    return shapeTraitsFromDraws(draws);
}

Outline outlineOf(const ShapeControls& controls) {
    Outline outline;
    sampleProfile(controls.cap.radius, controls.cap.height, outline.cap.radius, outline.cap.height);
    sampleProfile(controls.stem.radius, controls.stem.height, outline.stem.radius,
                  outline.stem.height);
    outline.capNormals = segmentNormals(outline.cap);
    outline.stemNormals = segmentNormals(outline.stem);
    return outline;
}

Hsv drawCapHsv(Random& random) {
    // Separate statements: the three draws must be taken in this order.
    const double hueDraw = random.unitRandom();
    const double saturationDraw = random.unitRandom();
    const double valueDraw = random.unitRandom();
    return capHsvFromDraws(hueDraw, saturationDraw, valueDraw);
}

// Ends because cap segment 0 always faces upward: radius 0 at the apex, positive after it.
template <typename FacesUpward>
int pickSpotSegment(Random& random, FacesUpward facesUpward) {
    int segment;
    do {
        segment = random.rand() % segmentCount;
    } while (!facesUpward(segment));
    return segment;
}

// The cap segments that face upward, from the apex down: where a spot may sit. A spot's
// place is its share of the way along them, so that it keeps its place on another cap.
// Only the cap's radius decides them, as skipToadstool samples it.
std::vector<int> upwardSegments(const ShapeTraits& shape) {
    // These five controls must equal those capRadiusFromDraws gives for the same draws, or the two
    // paths would accept different segments and drift apart.
    const float controls[controlCount] = {0.0f, shape.capCrown, shape.capWidth, shape.capTuck,
                                          1.0f};
    float radius[sampleCount];
    sampleCurve(controls, radius);
    std::vector<int> segments;
    // Ascending order matters: drawSpot searches the list by bisection.
    for (int s = 0; s < segmentCount; ++s) {
        if (facesUpward(verticalNormal(radius, s))) segments.push_back(s);
    }
    return segments;
}

// A single segment has no span to divide by, so its place is 0. The segment must be in the list,
// as the search has no other end. In {0, 1, 2, 3, 4}, segment 3 gets 3 / 4 = 0.75.
double placeOf(const std::vector<int>& upward, int segment) {
    if (upward.size() < 2) return 0.0;
    int index = 0;
    while (upward[index] != segment) ++index;
    return double(index) / double(upward.size() - 1);
}

// Reverses placeOf: place 0.75 among nine segments gives 0.75 * 8 = 6, so upward[6]. The list must
// not be empty and the place must lie from 0 to 1.
int segmentAt(const std::vector<int>& upward, double place) {
    return upward[size_t(std::lround(place * double(upward.size() - 1)))];
}

SpotDraw drawSpot(Random& random, const std::vector<int>& upward) {
    const int segment = pickSpotSegment(
        random, [&](int s) { return std::binary_search(upward.begin(), upward.end(), s); });
    return SpotDraw{placeOf(upward, segment), spotSizeFromDraw(random.unitRandom())};
}

}  // namespace

TraitValues drawTraits(Random& random) {
    TraitValues values;
    values.shape = drawShape(random);
    values.capHsv = drawCapHsv(random);
    const std::vector<int> upward = upwardSegments(values.shape);
    values.spots.reserve(largestSpotCount);
    for (int n = 0; n < spotCount; ++n) values.spots.push_back(drawSpot(random, upward));
    // Copied only after the generator's own five spots, so the extra ones never advance the
    // caller's stream.
    Random after = random;
    while (values.spots.size() < size_t(largestSpotCount)) {
        values.spots.push_back(drawSpot(after, upward));
    }
    return values;
}

GrownToadstool grownFrom(const TraitValues& values) {
    GrownToadstool grown;
    grown.controls = shapeFromTraits(values.shape);
    grown.outline = outlineOf(grown.controls);
    grown.capColor = values.capColor ? *values.capColor : hsvToRgb(values.capHsv);
    // Worked out again from the values, since their shape may have been replaced after the spots
    // were drawn.
    const std::vector<int> upward = upwardSegments(values.shape);
    // The count may not exceed the spots held, nor largestSpotCount, the size of placeSpot's table
    // of directions.
    for (int n = 0; n < values.spotCount; ++n) {
        const SpotDraw& spot = values.spots[n];
        grown.spots.push_back(
            placeSpot(n, grown.outline.cap, segmentAt(upward, spot.place), spot.size));
    }
    grown.spotColor = values.spotColor;
    grown.stemColor = values.stemColor;
    return grown;
}

GrownToadstool growToadstool(Random& random) {
    return grownFrom(drawTraits(random));
}

void skipToadstool(Random& random) {
    double draws[shapeDrawCount] = {};
    int results[shapeDrawCount];
    // All raw results are taken to keep the stream in step, but only those that shape the cap's
    // radius are converted; the other entries of `draws` stay 0.
    for (int& result : results) result = random.rand();
    for (int draw : capRadiusDraws) draws[draw] = Random::unitValue(results[draw]);
    float controls[controlCount];
    capRadiusFromDraws(draws, controls);
    float capRadius[sampleCount];
    sampleCurve(controls, capRadius);
    for (int draw = 0; draw < 3; ++draw) random.rand();  // the colour
    for (int n = 0; n < spotCount; ++n) {
        pickSpotSegment(random, [&](int s) { return facesUpward(verticalNormal(capRadius, s)); });
        random.rand();  // the size
    }
}

Random skipToGeneration(std::uint32_t seed, int generation) {
    Random random{seed};
    // Generation 1 skips nothing, and generation 4 skips three, so the cost grows with the
    // generation.
    for (int earlier = 1; earlier < generation; ++earlier) skipToadstool(random);
    return random;
}

GrownToadstool toadstoolOf(std::uint32_t seed, int generation) {
    Random random = skipToGeneration(seed, generation);
    return growToadstool(random);
}

TraitValues traitValuesOf(std::uint32_t seed, int generation) {
    Random random = skipToGeneration(seed, generation);
    return drawTraits(random);
}

GrownToadstool toadstoolOf(std::uint32_t seed, int generation, const Traits& set) {
    // Traits are applied after all drawing is done, so setting one leaves the other drawn values
    // unchanged.
    return grownFrom(withTraits(traitValuesOf(seed, generation), set));
}

}  // namespace zelkrin::internal
