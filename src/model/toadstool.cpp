#include "model/toadstool.h"

namespace zelkrin::internal {

namespace {

ShapeControls shapeControls(Random& random) {
    double draws[shapeDrawCount];
    for (double& draw : draws) draw = random.unitRandom();
    return shapeFromDraws(draws);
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

Rgb pickCapColor(Random& random) {
    // Separate statements: the three draws must be taken in this order.
    const double hueDraw = random.unitRandom();
    const double saturationDraw = random.unitRandom();
    const double valueDraw = random.unitRandom();
    return capColorFromDraws(hueDraw, saturationDraw, valueDraw);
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

Spots placeSpots(Random& random, const Outline& outline) {
    Spots spots;
    for (int n = 0; n < spotCount; ++n) {
        const int segment =
            pickSpotSegment(random, [&](int s) { return facesUpward(outline.capNormals, s); });
        spots[n] = placeSpot(n, outline.cap, segment, random.unitRandom());
    }
    return spots;
}

}  // namespace

GrownToadstool growToadstool(Random& random) {
    const ShapeControls controls = shapeControls(random);
    const Outline outline = outlineOf(controls);
    const Rgb capColor = pickCapColor(random);
    return GrownToadstool{controls, outline, capColor, placeSpots(random, outline)};
}

void skipToadstool(Random& random) {
    double draws[shapeDrawCount] = {};
    int results[shapeDrawCount];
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
    for (int earlier = 1; earlier < generation; ++earlier) skipToadstool(random);
    return random;
}

GrownToadstool toadstoolOf(std::uint32_t seed, int generation) {
    Random random = skipToGeneration(seed, generation);
    return growToadstool(random);
}

}  // namespace zelkrin::internal
