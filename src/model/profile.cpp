#include "model/profile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelkrin::internal {

namespace {

// a + scale * u in double precision, rounded once to the stored float.
float scaled(double a, double scale, double u) {
    return static_cast<float>(a + scale * u);
}

using BernsteinWeights = std::array<double, controlCount>;

// The viewer's parameter i / 31 in single precision (31 steps make exactly 1).
float viewerParameter(int i) {
    const float step = 1.0f / 31.0f;
    return static_cast<float>(i) * step;
}

// The quartic Bernstein weights at parameter t: t and s are held in single precision, the
// weights run in double.
BernsteinWeights bernsteinWeights(float t) {
    const float s = 1.0f - t;
    const double td = t;
    const double sd = s;
    return {sd * sd * sd * sd, 4.0 * td * sd * sd * sd, 6.0 * td * td * sd * sd,
            4.0 * td * td * td * sd, td * td * td * td};
}

// The viewer's 32 samples' weights, the same for every curve: skipping a million
// toadstools samples a million curves.
const std::array<BernsteinWeights, sampleCount>& viewerWeights() {
    static const std::array<BernsteinWeights, sampleCount> weights = [] {
        std::array<BernsteinWeights, sampleCount> w;
        for (int i = 0; i < sampleCount; ++i) w[i] = bernsteinWeights(viewerParameter(i));
        return w;
    }();
    return weights;
}

// The sum of the terms from control 0 to 4 in double, rounded once to float.
float curvePoint(const float controls[controlCount], const BernsteinWeights& weights) {
    double sum = 0.0;
    for (int j = 0; j < controlCount; ++j) sum += weights[j] * double(controls[j]);
    return static_cast<float>(sum);
}

}  // namespace

void capRadiusFromDraws(const double u[shapeDrawCount], float radius[controlCount]) {
    radius[0] = 0.0f;
    radius[1] = scaled(1.0, 2.5, u[0]);
    radius[2] = scaled(7.0, 3.5, u[1]);
    radius[3] = scaled(2.5, 4.5, u[3]);
    radius[4] = 1.0f;
}

ShapeTraits shapeTraitsFromDraws(const double u[shapeDrawCount]) {
    float capRadius[controlCount];
    capRadiusFromDraws(u, capRadius);
    return ShapeTraits{
        capRadius[1],
        capRadius[2],
        scaled(0.7, 2.3, u[2]),
        capRadius[3],
        scaled(-0.7, -2.6, u[4]),
        scaled(0.0, 1.3, u[5]),
        scaled(-0.7, -1.2, u[6]),
        u[7],
        scaled(-5.0, 1.2, u[8]),
        scaled(1.2, 0.5, u[9]),
    };
}

ShapeControls shapeFromTraits(const ShapeTraits& t) {
    // The bulge scales by the swell alone, so stem radius 2 never exceeds stem radius 1.
    const float stemRadius2 = static_cast<float>(2.0 + t.stemBulge * t.stemSwell);
    const float stemRadius1 = static_cast<float>(2.0 + t.stemSwell);
    return ShapeControls{
        {{0.0f, t.capCrown, t.capWidth, t.capTuck, 1.0f},
         {5.0f, 5.0f, t.capHeight, t.capRim, -0.7f}},
        {{1.0f, stemRadius1, stemRadius2, t.stemFoot, 0.0f},
         {-0.7f, t.stemShoulder, t.stemBulgeHeight, -5.0f, -5.0f}},
    };
}

void sampleCurve(const float controls[controlCount], float samples[sampleCount]) {
    const auto& weights = viewerWeights();
    for (int i = 0; i < sampleCount; ++i) samples[i] = curvePoint(controls, weights[i]);
}

void sampleCurve(const float controls[controlCount], int count, const float parameters[],
                 float samples[]) {
    for (int i = 0; i < count; ++i)
        samples[i] = curvePoint(controls, bernsteinWeights(parameters[i]));
}

namespace {

// The first and second derivatives of one coordinate of the curve at t, in double.
void curveDerivatives(const float c[controlCount], double t, double& first, double& second) {
    const double s = 1 - t;
    first = 4 * ((double(c[1]) - c[0]) * s * s * s + 3 * (double(c[2]) - c[1]) * t * s * s +
                 3 * (double(c[3]) - c[2]) * t * t * s + (double(c[4]) - c[3]) * t * t * t);
    second = 12 * ((double(c[2]) - 2.0 * c[1] + c[0]) * s * s +
                   2 * (double(c[3]) - 2.0 * c[2] + c[1]) * t * s +
                   (double(c[4]) - 2.0 * c[3] + c[2]) * t * t);
}

}  // namespace

std::vector<float> sampleParameters(const ControlPoints& controls, int count) {
    std::vector<float> parameters(count);
    if (count == sampleCount) {
        for (int i = 0; i < count; ++i) parameters[i] = viewerParameter(i);
        return parameters;
    }
    // The density of samples along the curve, on a fine grid of parameters: the speed
    // times the square root of the curvature, with a floor of one over the length, so that
    // straight stretches are sampled too.
    constexpr int steps = 4096;
    std::vector<double> speed(steps + 1), curvature(steps + 1);
    double length = 0;
    for (int k = 0; k <= steps; ++k) {
        double dx, ddx, dy, ddy;
        curveDerivatives(controls.radius, double(k) / steps, dx, ddx);
        curveDerivatives(controls.height, double(k) / steps, dy, ddy);
        speed[k] = std::hypot(dx, dy);
        curvature[k] = speed[k] > 0 ? std::abs(dx * ddy - dy * ddx) / std::pow(speed[k], 3) : 0;
        if (k > 0) length += (speed[k] + speed[k - 1]) / (2 * steps);
    }
    std::vector<double> cumulative(steps + 1, 0.0);
    for (int k = 1; k <= steps; ++k) {
        const auto density = [&](int j) { return speed[j] * std::sqrt(curvature[j] + 1 / length); };
        cumulative[k] = cumulative[k - 1] + (density(k) + density(k - 1)) / (2 * steps);
    }
    // Exactly 0 and 1, so that the profile ends on its controls: the apex and the foot.
    parameters.front() = 0.0f;
    parameters.back() = 1.0f;
    int k = 0;
    for (int i = 1; i + 1 < count; ++i) {
        const double wanted = cumulative.back() * i / (count - 1);
        while (cumulative[k + 1] < wanted) ++k;
        const double f = (wanted - cumulative[k]) / (cumulative[k + 1] - cumulative[k]);
        parameters[i] = static_cast<float>((k + f) / steps);
    }
    return parameters;
}

double curveValue(const float controls[controlCount], double t) {
    const double s = 1 - t;
    const double weights[controlCount] = {s * s * s * s, 4 * t * s * s * s, 6 * t * t * s * s,
                                          4 * t * t * t * s, t * t * t * t};
    double sum = 0.0;
    for (int j = 0; j < controlCount; ++j) sum += weights[j] * double(controls[j]);
    return sum;
}

double nearestParameter(const ControlPoints& controls, double from, double to, double radius,
                        double height) {
    const auto distance = [&](double t) {
        return std::hypot(curveValue(controls.radius, t) - radius,
                          curveValue(controls.height, t) - height);
    };
    // A golden-section search: each step keeps the 0.618 of the stretch that holds the least.
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double low = from, high = to;
    for (int step = 0; step < 80 && high - low > 0; ++step) {
        const double a = high - ratio * (high - low), b = low + ratio * (high - low);
        if (distance(a) <= distance(b)) {
            high = b;
        } else {
            low = a;
        }
    }
    return (low + high) / 2;
}

ProfileArc::ProfileArc(const ControlPoints& controls) {
    // Chords of this many steps stray from the curve by far less than a float step.
    constexpr int steps = 4096;
    cumulative_.resize(steps + 1, 0.0);
    double radius = curveValue(controls.radius, 0), height = curveValue(controls.height, 0);
    for (int k = 1; k <= steps; ++k) {
        const double t = double(k) / steps;
        const double r = curveValue(controls.radius, t), h = curveValue(controls.height, t);
        cumulative_[k] = cumulative_[k - 1] + std::hypot(r - radius, h - height);
        radius = r;
        height = h;
    }
    length_ = cumulative_.back();
    for (double& c : cumulative_) c /= length_;
}

double ProfileArc::fractionAt(double parameter) const {
    const double at = std::clamp(parameter, 0.0, 1.0) * double(cumulative_.size() - 1);
    const size_t k = std::min(size_t(at), cumulative_.size() - 2);
    return cumulative_[k] + (cumulative_[k + 1] - cumulative_[k]) * (at - double(k));
}

double ProfileArc::parameterAt(double fraction) const {
    const double f = std::clamp(fraction, 0.0, 1.0);
    const auto above = std::upper_bound(cumulative_.begin() + 1, cumulative_.end() - 1, f);
    const size_t k = size_t(above - cumulative_.begin()) - 1;
    const double span = cumulative_[k + 1] - cumulative_[k];
    const double within = span > 0 ? (f - cumulative_[k]) / span : 0.0;
    return (double(k) + within) / double(cumulative_.size() - 1);
}

void sampleProfile(const float radiusControls[controlCount],
                   const float heightControls[controlCount], float radiusSamples[sampleCount],
                   float heightSamples[sampleCount]) {
    sampleCurve(radiusControls, radiusSamples);
    sampleCurve(heightControls, heightSamples);
}

void segmentNormals(int samples, const float radius[], const float height[], float radial[],
                    float vertical[]) {
    for (int i = 0; i + 1 < samples; ++i) {
        radial[i] = height[i] - height[i + 1];
        vertical[i] = verticalNormal(radius, i);
    }
}

SegmentNormals segmentNormals(const Profile& profile) {
    SegmentNormals normals;
    segmentNormals(sampleCount, profile.radius, profile.height, normals.radial, normals.vertical);
    return normals;
}

}  // namespace zelkrin::internal
