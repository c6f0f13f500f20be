#include "model/profile.h"

#include <array>

namespace zelkrin::internal {

namespace {

// a + scale * u in double precision, rounded once to the stored float.
float scaled(double a, double scale, double u) {
    return static_cast<float>(a + scale * u);
}

// Weight j of sample i at [j][i]: the quartic Bernstein weights at the 32 sample parameters,
// the same for every curve. t and s are held in single precision, the weights run in double.
using BernsteinWeights = std::array<std::array<double, sampleCount>, controlCount>;

const BernsteinWeights& bernsteinWeights() {
    static const BernsteinWeights weights = [] {
        BernsteinWeights w;
        const float step = 1.0f / 31.0f;
        for (int i = 0; i < sampleCount; ++i) {
            const float t = static_cast<float>(i) * step;
            const float s = 1.0f - t;
            const double td = t;
            const double sd = s;
            w[0][i] = sd * sd * sd * sd;
            w[1][i] = 4.0 * td * sd * sd * sd;
            w[2][i] = 6.0 * td * td * sd * sd;
            w[3][i] = 4.0 * td * td * td * sd;
            w[4][i] = td * td * td * td;
        }
        return w;
    }();
    return weights;
}

}  // namespace

void capRadiusFromDraws(const double u[shapeDrawCount], float radius[controlCount]) {
    radius[0] = 0.0f;
    radius[1] = scaled(1.0, 2.5, u[0]);
    radius[2] = scaled(7.0, 3.5, u[1]);
    radius[3] = scaled(2.5, 4.5, u[3]);
    radius[4] = 1.0f;
}

ShapeControls shapeFromDraws(const double u[shapeDrawCount]) {
    const float capHeight2 = scaled(0.7, 2.3, u[2]);
    const float capHeight3 = scaled(-0.7, -2.6, u[4]);
    const float swell = scaled(0.0, 1.3, u[5]);
    const float stemHeight1 = scaled(-0.7, -1.2, u[6]);
    // Draw 8 scales by the swell alone, so stem radius 2 never exceeds stem radius 1.
    const float stemRadius2 = static_cast<float>(2.0 + u[7] * swell);
    const float stemHeight2 = scaled(-5.0, 1.2, u[8]);
    const float stemRadius3 = scaled(1.2, 0.5, u[9]);
    const float stemRadius1 = static_cast<float>(2.0 + swell);

    ShapeControls controls{
        {{}, {5.0f, 5.0f, capHeight2, capHeight3, -0.7f}},
        {{1.0f, stemRadius1, stemRadius2, stemRadius3, 0.0f},
         {-0.7f, stemHeight1, stemHeight2, -5.0f, -5.0f}},
    };
    capRadiusFromDraws(u, controls.cap.radius);
    return controls;
}

void sampleCurve(const float controls[controlCount], float samples[sampleCount]) {
    const BernsteinWeights& weights = bernsteinWeights();
    // Each sample sums its terms from control 0 to 4 in double, as a loop over the samples
    // that the compiler can run several at a time; the sums round once to float.
    double sums[sampleCount] = {};
    for (int j = 0; j < controlCount; ++j) {
        const double control = controls[j];
        for (int i = 0; i < sampleCount; ++i) sums[i] += weights[j][i] * control;
    }
    for (int i = 0; i < sampleCount; ++i) samples[i] = static_cast<float>(sums[i]);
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
        normals.vertical[i] = verticalNormal(profile.radius, i);
    }
    return normals;
}

}  // namespace zelkrin::internal
