#include "model/detailed_sweep.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "model/profile_crossing.h"

namespace zelkrin::internal {

namespace {

template <typename T>
T between(T from, T to, double share) {
    return T(double(from) + share * (double(to) - double(from)));
}

}  // namespace

void DetailedSweep::Samples::push_back(const Sample& sample) {
    parameters.push_back(sample.parameter);
    radius.push_back(sample.radius);
    height.push_back(sample.height);
    arc.push_back(sample.arc);
}

DetailedSweep::DetailedSweep(const GrownToadstool& toadstool, int detail, SpotStyle spots)
    : sectors_(detail),
      angles_(detail),
      cap_(sample(toadstool.controls.cap, sampleParameters(toadstool.controls.cap, detail / 2))),
      stem_(
          sample(toadstool.controls.stem, sampleParameters(toadstool.controls.stem, detail / 2))) {
    fillSectorAngles(detail, angles_.data());
    trimAtCrossing(toadstool.controls.cap, toadstool.controls.stem);
    const Sweep swept = sweep();
    if (spots == SpotStyle::cut) {
        const std::size_t corners = std::size_t(detail + 1) * cap_.radius.size();
        gridPoints_.resize(3 * corners);
        gridValues_.resize(corners);
        gridUvs_.resize(2 * corners);
        fillCapGrid(swept, toadstool.spots, gridPoints_.data(), gridValues_.data());
        fillCapUvs(swept, cap_.arc.data(), gridUvs_.data());
    } else {
        fillPaintedGrid(toadstool);
    }
    stemUs_.resize(detail + 1);
    stemVs_.resize(stem_.radius.size());
    fillStemUvs(swept, stem_.arc.data(), stemUs_.data(), stemVs_.data());
}

// The cap's samples up to the crossing's segment and the crossing, the stem's from the
// crossing on: each sample kept is the one the whole profile has, bit for bit, and the
// crossing is one point of both, so that the cap's last ring is the stem's first. The
// samples past the crossing are spent on what is kept, so that each profile keeps as many
// as the detail gives it and a finer level has never fewer facets than a coarser one.
void DetailedSweep::trimAtCrossing(const ControlPoints& cap, const ControlPoints& stem) {
    const std::optional<ProfileCrossing> crossing =
        profileCrossing(int(cap_.radius.size()), cap_.radius.data(), cap_.height.data(),
                        int(stem_.radius.size()), stem_.radius.data(), stem_.height.data());
    if (!crossing) return;
    const auto at = [&](const Samples& s, int segment, double share, float parameter) {
        return Sample{parameter, crossing->radius, crossing->height,
                      between(s.arc[segment], s.arc[segment + 1], share)};
    };
    // The crossing lies on the chord of two samples, off the curve: a painted cap gives it
    // the texture coordinates of the curve's point nearest it.
    const int i = crossing->capSegment, j = crossing->stemSegment;
    const float capParameter = float(nearestParameter(
        cap, cap_.parameters[i], cap_.parameters[i + 1], crossing->radius, crossing->height));
    const size_t samples = cap_.radius.size();
    cap_ = endingAt(cap_, i, at(cap_, i, crossing->capShare, capParameter));
    const float stemParameter =
        between(stem_.parameters[j], stem_.parameters[j + 1], crossing->stemShare);
    stem_ = startingAt(stem_, j + 1, at(stem_, j, crossing->stemShare, stemParameter));
    cap_ = withSamples(std::move(cap_), cap, samples, true);
    stem_ = withSamples(std::move(stem_), stem, samples, false);
}

// Each added sample halves, in the parameter, the longest segment but the one on the
// crossing, whose halves might lie inside the other profile.
DetailedSweep::Samples DetailedSweep::withSamples(Samples s, const ControlPoints& controls,
                                                  size_t count, bool endsOnCrossing) {
    while (s.radius.size() < count) {
        const int segments = int(s.radius.size()) - 1;
        const int onCrossing = endsOnCrossing ? segments - 1 : 0;
        int longest = -1;
        double length = 0;
        for (int k = 0; k < segments; ++k) {
            // Squared, in double from the floats: the same on every machine, libm or not.
            const double dr = double(s.radius[k + 1]) - s.radius[k];
            const double dy = double(s.height[k + 1]) - s.height[k];
            const double l = dr * dr + dy * dy;
            if (k != onCrossing && l > length) {
                longest = k;
                length = l;
            }
        }
        if (longest < 0) break;
        const float parameter = between(s.parameters[longest], s.parameters[longest + 1], 0.5);
        float radius, height;
        sampleCurve(controls.radius, 1, &parameter, &radius);
        sampleCurve(controls.height, 1, &parameter, &height);
        const Sample added{parameter, radius, height,
                           between(s.arc[longest], s.arc[longest + 1], 0.5)};
        Samples longer;
        for (int k = 0; k <= segments; ++k) {
            longer.push_back(s[k]);
            if (k == longest) longer.push_back(added);
        }
        s = std::move(longer);
    }
    return withNormals(std::move(s));
}

DetailedSweep::Samples DetailedSweep::endingAt(const Samples& s, int last, const Sample& end) {
    Samples cut;
    for (int i = 0; i <= last; ++i) cut.push_back(s[i]);
    if (!s.at(last, end)) cut.push_back(end);
    return withNormals(std::move(cut));
}

DetailedSweep::Samples DetailedSweep::startingAt(const Samples& s, int first, const Sample& start) {
    Samples cut;
    if (!s.at(first, start)) cut.push_back(start);
    for (int i = first; i < int(s.radius.size()); ++i) cut.push_back(s[i]);
    return withNormals(std::move(cut));
}

DetailedSweep::Samples DetailedSweep::withNormals(Samples s) {
    const int samples = int(s.radius.size());
    s.radial.resize(samples - 1);
    s.vertical.resize(samples - 1);
    segmentNormals(samples, s.radius.data(), s.height.data(), s.radial.data(), s.vertical.data());
    return s;
}

// The fine sweep through the level's own corners, its texture coordinates laid out by the
// profile's length, and the spot field there to say which facets split.
void DetailedSweep::fillPaintedGrid(const GrownToadstool& toadstool) {
    refinement_ = refinementFor(sectors_);
    const int sectors = refinement_ * sectors_;
    fineAngles_.resize(sectors);
    fillSectorAngles(sectors, fineAngles_.data());
    fineCap_ = sample(toadstool.controls.cap, refinedParameters(cap_.parameters, refinement_));
    // A cap cut short ends on the crossing, which is on no sample of the curve; the fine
    // samples of its last segment, which stays whole, go into no facet.
    fineCap_.radius.back() = cap_.radius.back();
    fineCap_.height.back() = cap_.height.back();
    fineCap_ = withNormals(std::move(fineCap_));
    const Sweep fine = paintedCap().fine;
    const std::size_t corners = std::size_t(sectors + 1) * fineCap_.radius.size();
    gridPoints_.resize(3 * corners);
    gridValues_.resize(corners);
    gridUvs_.resize(2 * corners);
    fillCapGrid(fine, toadstool.spots, gridPoints_.data(), gridValues_.data());
    // A coarser level may cost no more triangles than a finer one: the next detail's bound
    // what the splits may spend, and through it every finer level's.
    size_t budget = SIZE_MAX;
    if (refinement_ > 1) {
        const size_t finer =
            DetailedSweep(toadstool, sectors_ + 1, SpotStyle::painted).paintedTriangles();
        budget = finer > stemTriangles() ? finer - stemTriangles() : 0;
    }
    refined_ =
        refinedFacets(sectors_, int(cap_.radius.size()), refinement_, gridValues_.data(), budget);
    const ProfileArc arc(toadstool.controls.cap);
    std::vector<double> fractions;
    for (float p : fineCap_.parameters) fractions.push_back(arc.fractionAt(p));
    fillCapUvs(fine, fractions.data(), gridUvs_.data());
}

DetailedSweep::Samples DetailedSweep::sample(const ControlPoints& controls,
                                             std::vector<float> parameters) {
    const int samples = int(parameters.size());
    Samples s;
    s.parameters = std::move(parameters);
    s.radius.resize(samples);
    s.height.resize(samples);
    sampleCurve(controls.radius, samples, s.parameters.data(), s.radius.data());
    sampleCurve(controls.height, samples, s.parameters.data(), s.height.data());
    s = withNormals(std::move(s));
    s.arc = arcFractions(view(s));
    return s;
}

SampledProfile DetailedSweep::view(const Samples& s) {
    return {int(s.radius.size()), s.radius.data(), s.height.data(), s.radial.data(),
            s.vertical.data()};
}

Sweep DetailedSweep::sweep() const {
    return {sectors_, angles_.data(), view(cap_), view(stem_)};
}

CapGridView DetailedSweep::capGrid() const {
    return {gridPoints_.data(), gridValues_.data(), gridUvs_.data()};
}

size_t DetailedSweep::stemTriangles() const {
    // Two for each facet of the stem, but one where its corners meet on the axis.
    const size_t segments = stem_.radius.size() - 1;
    const size_t onAxis = (stem_.radius.front() == 0) + (stem_.radius.back() == 0);
    return size_t(sectors_) * (2 * segments - onAxis);
}

size_t DetailedSweep::paintedTriangles() const {
    return paintedCapTriangles(refined_, sectors_, int(cap_.radius.size()), refinement_) +
           stemTriangles();
}

// Holds a usable fine sweep only where the spots are not cut, as fineAngles_ and fineCap_ are
// otherwise left empty. The stem in it keeps the coarse samples.
PaintedCapView DetailedSweep::paintedCap() const {
    const Sweep fine = {refinement_ * sectors_, fineAngles_.data(), view(fineCap_), view(stem_)};
    return {sweep(), fine, capGrid(), &refined_};
}

}  // namespace zelkrin::internal
