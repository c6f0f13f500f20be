// A toadstool swept at any detail, for the meshes: `detail` sectors around and detail / 2
// samples along each profile. Only the sampling changes with the detail: the shape's
// controls, the colour and the spots are the seed's, so the spots' outlines grow smoother
// as the detail grows; detail 64 is the viewer's sweep, bit for bit, but where the stem's
// profile runs up inside the cap. There the sampled cap ends where the stem's profile comes
// out through its underside and the stem starts there (profileCrossing), each with samples
// added for those it loses, so that the surface does not cross itself; the viewer's lists
// keep both whole.
#pragma once

#include <vector>

#include "model/painted_cap.h"
#include "model/sweep.h"

namespace zelkrin::internal {

// How the spots reach the cap: cut into its facets by the clipper, as the viewer shows them;
// or painted by a texture (see the mesh's spot texture), the cap's facets left whole, and
// its texture coordinates laid out by the profile's own length (ProfileArc), so that every
// detail maps a point of the texture to the same point of the cap.
enum class SpotStyle { cut, painted };

class DetailedSweep {
public:
    DetailedSweep(const GrownToadstool& toadstool, int detail, SpotStyle spots = SpotStyle::cut);

    Sweep sweep() const;
    // With texture coordinates; for a cut cap.
    CapGridView capGrid() const;
    // For a painted cap.
    PaintedCapView paintedCap() const;
    StemUvs stemUvs() const { return {stemUs_.data(), stemVs_.data()}; }
    // The triangles that a painted cap and the stem are drawn as (sweepPaintedCap,
    // sweepStem): no more than the next finer detail's, which the split facets fit within.
    size_t paintedTriangles() const;

private:
    // One sample of a profile, without its segment's normal; `arc` is its share of the
    // length of the whole sampled profile, as the texture coordinates take it, kept where
    // the profile is cut short.
    struct Sample {
        float parameter, radius, height;
        double arc;
    };
    // A profile's samples and its segments' normals.
    struct Samples {
        std::vector<float> parameters, radius, height, radial, vertical;
        std::vector<double> arc;

        void push_back(const Sample& sample);
        Sample operator[](int i) const { return {parameters[i], radius[i], height[i], arc[i]}; }
        // Whether sample i lies at the point.
        bool at(int i, const Sample& point) const {
            return radius[i] == point.radius && height[i] == point.height;
        }
    };
    static Samples sample(const ControlPoints& controls, std::vector<float> parameters);
    static SampledProfile view(const Samples& samples);
    void trimAtCrossing(const ControlPoints& cap, const ControlPoints& stem);
    // The samples with more on the curve of `controls`, up to `count`; the last segment
    // (or the first) ends on the crossing and keeps its ends.
    static Samples withSamples(Samples s, const ControlPoints& controls, size_t count,
                               bool endsOnCrossing);
    // Samples 0 ... last of `s` and then `end`, unless it lies on the last.
    static Samples endingAt(const Samples& s, int last, const Sample& end);
    // `start`, unless it lies on sample `first`, and then samples first ... of `s`.
    static Samples startingAt(const Samples& s, int first, const Sample& start);
    // The samples with their segments' normals.
    static Samples withNormals(Samples s);
    void fillPaintedGrid(const GrownToadstool& toadstool);
    size_t stemTriangles() const;

    int sectors_;
    std::vector<SectorAngles> angles_;
    Samples cap_, stem_;
    // The grid of the cut cap, or the painted cap's fine one.
    std::vector<float> gridPoints_, gridValues_, gridUvs_;
    int refinement_ = 1;
    std::vector<SectorAngles> fineAngles_;
    Samples fineCap_;
    std::vector<char> refined_;
    std::vector<float> stemUs_, stemVs_;
};

}  // namespace zelkrin::internal
