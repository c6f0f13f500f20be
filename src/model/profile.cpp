#include "model/profile.h"

#include <array>

namespace zelkrin {

namespace {

// a + scale * u in double precision, rounded once to the stored float.
float scaled(double a, double scale, double u) {
    return static_cast<float>(a + scale * u);
}

using BernsteinWeights = std::array<std::array<double, controlCount>, sampleCount>;

// The quartic Bernstein weights at the 32 sample parameters, the same for every curve:
// t and s are held in single precision, the weights run in double.
const BernsteinWeights& bernsteinWeights() {
    static const BernsteinWeights weights = [] {
        BernsteinWeights w;
        const float step = 1.0f / 31.0f;
        for (int i = 0; i < sampleCount; ++i) {
            const float t = static_cast<float>(i) * step;
            const float s = 1.0f - t;
            const double td = t;
            const double sd = s;
            w[i] = {sd * sd * sd * sd, 4.0 * td * sd * sd * sd, 6.0 * td * td * sd * sd,
                    4.0 * td * td * td * sd, td * td * td * td};
        }
        return w;
    }();
    return weights;
}

}  // namespace

ShapeControls shapeFromDraws(const double u[shapeDrawCount]) {
    const float capRadius1 = scaled(1.0, 2.5, u[0]);
    const float capRadius2 = scaled(7.0, 3.5, u[1]);
    const float capHeight2 = scaled(0.7, 2.3, u[2]);
    const float capRadius3 = scaled(2.5, 4.5, u[3]);
    const float capHeight3 = scaled(-0.7, -2.6, u[4]);
    const float swell = scaled(0.0, 1.3, u[5]);
    const float stemHeight1 = scaled(-0.7, -1.2, u[6]);
    // Draw 8 scales by the swell alone, so stem radius 2 never exceeds stem radius 1.
    const float stemRadius2 = static_cast<float>(2.0 + u[7] * swell);
    const float stemHeight2 = scaled(-5.0, 1.2, u[8]);
    const float stemRadius3 = scaled(1.2, 0.5, u[9]);
    const float stemRadius1 = static_cast<float>(2.0 + swell);

    return ShapeControls{
        {{0.0f, capRadius1, capRadius2, capRadius3, 1.0f},
         {5.0f, 5.0f, capHeight2, capHeight3, -0.7f}},
        {{1.0f, stemRadius1, stemRadius2, stemRadius3, 0.0f},
         {-0.7f, stemHeight1, stemHeight2, -5.0f, -5.0f}},
    };
}

void sampleCurve(const float controls[controlCount], float samples[sampleCount]) {
    const BernsteinWeights& weights = bernsteinWeights();
    for (int i = 0; i < sampleCount; ++i) {
        double sum = 0.0;
        for (int j = 0; j < controlCount; ++j) sum += weights[i][j] * controls[j];
        samples[i] = static_cast<float>(sum);
    }
}

void sampleProfile(const float radiusControls[controlCount],
                   const float heightControls[controlCount], float radiusSamples[sampleCount],
                   float heightSamples[sampleCount]) {
    sampleCurve(radiusControls, radiusSamples);
    sampleCurve(heightControls, heightSamples);
}

SegmentNormals segmentNormals(const Profile& profile) {
    SegmentNormals normals;
    for (int i = 0; i < segmentCount; ++i) {
        normals.radial[i] = profile.height[i] - profile.height[i + 1];
        normals.vertical[i] = profile.radius[i + 1] - profile.radius[i];
    }
    return normals;
}

}  // namespace zelkrin
