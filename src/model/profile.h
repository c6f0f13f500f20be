// Profile curves of the toadstool: the random control values, the sampled quartic
// Bezier curves and the outward normals of their segments.
#pragma once

#include <vector>

namespace zelkrin::internal {

constexpr int controlCount = 5;
constexpr int sampleCount = 32;
constexpr int segmentCount = sampleCount - 1;

// Five control points (radius j, height j) of one profile.
struct ControlPoints {
    float radius[controlCount];
    float height[controlCount];
};

// The sampled curve: radius R[i] and height Y[i] for i = 0 ... 31.
struct Profile {
    float radius[sampleCount];
    float height[sampleCount];
};

// Segment i joins sample i to sample i + 1; its normal points out of the closed outline.
struct SegmentNormals {
    float radial[segmentCount];
    float vertical[segmentCount];
};

// The ten shape draws, each a unit random value in draw order.
constexpr int shapeDrawCount = 10;

struct ShapeControls {
    ControlPoints cap;
    ControlPoints stem;
};

// What the ten draws shape, by name, in draw order: each a value of the range that its
// draw spans, stored as the controls take it.
struct ShapeTraits {
    float capCrown;         // cap radius control 1: how broad the crown is
    float capWidth;         // cap radius control 2: how wide the cap is
    float capHeight;        // cap height control 2: how high the dome rises
    float capTuck;          // cap radius control 3: how far under the rim turns in
    float capRim;           // cap height control 3: how low the rim hangs
    float stemSwell;        // how much wider than 2 the stem's shoulder is
    float stemShoulder;     // stem height control 1: where the shoulder is
    double stemBulge;       // the share of the swell that stem radius control 2 takes
    float stemBulgeHeight;  // stem height control 2: where the bulge is
    float stemFoot;         // stem radius control 3: how wide the foot is
};

// The shape traits of ten unit draws, and the controls of a toadstool's shape traits.
ShapeTraits shapeTraitsFromDraws(const double draws[shapeDrawCount]);
ShapeControls shapeFromTraits(const ShapeTraits& traits);

// The shape draws that the cap's radius controls take (the first, second and fourth), and
// those controls: which cap segments the spots may sit on depends on nothing else.
constexpr int capRadiusDraws[3] = {0, 1, 3};
void capRadiusFromDraws(const double draws[shapeDrawCount], float radius[controlCount]);

// Samples one coordinate of a quartic Bezier curve at the viewer's 32 parameters i / 31.
void sampleCurve(const float controls[controlCount], float samples[sampleCount]);

// The same at `count` given parameters, each from 0 to 1.
void sampleCurve(const float controls[controlCount], int count, const float parameters[],
                 float samples[]);

// Where `count` samples of a profile lie along it: at the viewer's 32, evenly in the
// parameter as sampleCurve takes them; at any other count closer together where the
// profile bends, their spacing in arc length shrinking with the square root of the
// curvature, so that each segment's chord strays about as far from the curve. The first
// is 0 and the last 1.
std::vector<float> sampleParameters(const ControlPoints& controls, int count);

// One coordinate of the curve at parameter t, in double throughout.
double curveValue(const float controls[controlCount], double t);

// The parameter from `from` to `to` at which the curve comes nearest the point (radius,
// height), on a stretch as short as a segment between two samples, where the distance
// falls and then rises.
double nearestParameter(const ControlPoints& controls, double from, double to, double radius,
                        double height);

// The length along a profile from its first control (parameter 0) to its last (1), on a
// fine table of parameters, as a share of the whole: how the cap's texture is laid out,
// the same at every detail.
class ProfileArc {
public:
    explicit ProfileArc(const ControlPoints& controls);

    // The share of the length from parameter 0 to `parameter`, from 0 to 1.
    double fractionAt(double parameter) const;
    // The parameter at which that share is reached.
    double parameterAt(double fraction) const;
    // The whole length.
    double length() const { return length_; }

private:
    std::vector<double> cumulative_;  // at parameters k / (size - 1), 0 first and 1 last
    double length_;
};

// Samples the quartic Bezier curve of one profile at 32 evenly spaced parameters.
void sampleProfile(const float radiusControls[controlCount],
                   const float heightControls[controlCount], float radiusSamples[sampleCount],
                   float heightSamples[sampleCount]);

// The profile's segment directions turned a quarter turn outward; not normalised.
SegmentNormals segmentNormals(const Profile& profile);
void segmentNormals(int samples, const float radius[], const float height[], float radial[],
                    float vertical[]);

// The vertical component of segment i's normal: how much the radius grows along it.
inline float verticalNormal(const float radius[], int segment) {
    return radius[segment + 1] - radius[segment];
}

// A segment faces upward when the radius does not shrink along it.
inline bool facesUpward(float verticalNormal) {
    return verticalNormal >= 0.0f;
}

inline bool facesUpward(const SegmentNormals& normals, int segment) {
    return facesUpward(normals.vertical[segment]);
}

}  // namespace zelkrin::internal
