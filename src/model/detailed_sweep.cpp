/*
 * Samples the cap and stem profiles once for a level of detail and keeps the arrays that the
 * sweeping code reads through views. With cut spots the grid of points, spot values and texture
 * coordinates is the level's own; otherwise it belongs to a finer cap sweep, and the coarse
 * samples stay beside it. The views hold bare pointers into this object's vectors, so they are
 * good only while it lives and those vectors keep their storage.
 */
#include "model/detailed_sweep.h"

#include <cstddef>
#include <utility>

namespace zelkrin::internal {

DetailedSweep::DetailedSweep(const GrownToadstool& toadstool, int detail, SpotStyle spots)
    : sectors_(detail),
      angles_(detail),
      cap_(sample(toadstool.controls.cap, sampleParameters(toadstool.controls.cap, detail / 2))),
      stem_(
          sample(toadstool.controls.stem, sampleParameters(toadstool.controls.stem, detail / 2))) {
    fillSectorAngles(detail, angles_.data());
    const Sweep swept = sweep();
    if (spots == SpotStyle::cut) {
        // One column more than there are sectors, by one row for each profile sample: detail 16
        // gives 17 * 8 = 136 corners, hence 408 point floats and 272 texture coordinates.
        const std::size_t corners = std::size_t(detail + 1) * std::size_t(detail / 2);
        gridPoints_.resize(3 * corners);
        gridValues_.resize(corners);
        gridUvs_.resize(2 * corners);
        fillCapGrid(swept, toadstool.spots, gridPoints_.data(), gridValues_.data());
        fillCapUvs(swept, gridUvs_.data());
    } else {
        fillPaintedGrid(toadstool);
    }
    stemUs_.resize(detail + 1);
    stemVs_.resize(detail / 2);
    fillStemUvs(swept, stemUs_.data(), stemVs_.data());
}

// The fine sweep through the level's own corners, its texture coordinates laid out by the
// profile's length, and the spot field there to say which facets split.
void DetailedSweep::fillPaintedGrid(const GrownToadstool& toadstool) {
    refinement_ = refinementFor(sectors_);
    const int sectors = refinement_ * sectors_;
    fineAngles_.resize(sectors);
    fillSectorAngles(sectors, fineAngles_.data());
    fineCap_ = sample(toadstool.controls.cap, refinedParameters(cap_.parameters, refinement_));
    // Needs refinement_, fineAngles_ and fineCap_ set first. Only the fine sweep is taken from the
    // view, as the grid vectors are not sized yet and its pointers to them would go stale.
    const Sweep fine = paintedCap().fine;
    const std::size_t corners = std::size_t(sectors + 1) * fineCap_.radius.size();
    gridPoints_.resize(3 * corners);
    gridValues_.resize(corners);
    gridUvs_.resize(2 * corners);
    fillCapGrid(fine, toadstool.spots, gridPoints_.data(), gridValues_.data());
    // Reads the spot values, so it must follow fillCapGrid.
    refined_ = refinedFacets(sectors_, int(cap_.radius.size()), refinement_, gridValues_.data());
    const ProfileArc arc(toadstool.controls.cap);
    std::vector<double> fractions;
    for (float p : fineCap_.parameters) fractions.push_back(arc.fractionAt(p));
    fillCapUvs(fine, fractions.data(), gridUvs_.data());
}

DetailedSweep::Samples DetailedSweep::sample(const ControlPoints& controls,
                                             std::vector<float> parameters) {
    // Counted before the vector is moved from on the next line. There must be at least one sample,
    // since the normals belong to the segments between samples, one fewer than the samples.
    const int samples = int(parameters.size());
    Samples s{std::move(parameters), std::vector<float>(samples), std::vector<float>(samples),
              std::vector<float>(samples - 1), std::vector<float>(samples - 1)};
    sampleCurve(controls.radius, samples, s.parameters.data(), s.radius.data());
    sampleCurve(controls.height, samples, s.parameters.data(), s.height.data());
    segmentNormals(samples, s.radius.data(), s.height.data(), s.radial.data(), s.vertical.data());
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

// Holds a usable fine sweep only where the spots are not cut, as fineAngles_ and fineCap_ are
// otherwise left empty. The stem in it keeps the coarse samples.
PaintedCapView DetailedSweep::paintedCap() const {
    const Sweep fine = {refinement_ * sectors_, fineAngles_.data(), view(fineCap_), view(stem_)};
    return {sweep(), fine, capGrid(), &refined_};
}

}  // namespace zelkrin::internal
