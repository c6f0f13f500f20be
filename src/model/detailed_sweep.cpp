#include "model/detailed_sweep.h"

#include <algorithm>
#include <cstddef>

namespace zelkrin::internal {

DetailedSweep::DetailedSweep(const GrownToadstool& toadstool, int detail, SpotStyle spots)
    : sectors_(detail),
      angles_(detail),
      cap_(sample(toadstool.controls.cap, detail / 2)),
      stem_(sample(toadstool.controls.stem, detail / 2)) {
    fillSectorAngles(detail, angles_.data());
    const Sweep swept = sweep();
    const std::size_t corners = std::size_t(detail + 1) * std::size_t(detail / 2);
    gridPoints_.resize(3 * corners);
    gridValues_.resize(corners);
    gridUvs_.resize(2 * corners);
    fillCapGrid(swept, toadstool.spots, gridPoints_.data(), gridValues_.data());
    if (spots == SpotStyle::cut) {
        fillCapUvs(swept, gridUvs_.data());
    } else {
        std::fill(gridValues_.begin(), gridValues_.end(), farFromSpots);
        const ProfileArc arc(toadstool.controls.cap);
        std::vector<double> fractions;
        for (float p : cap_.parameters) fractions.push_back(arc.fractionAt(p));
        fillCapUvs(swept, fractions.data(), gridUvs_.data());
    }
    stemUs_.resize(detail + 1);
    stemVs_.resize(detail / 2);
    fillStemUvs(swept, stemUs_.data(), stemVs_.data());
}

DetailedSweep::Samples DetailedSweep::sample(const ControlPoints& controls, int samples) {
    Samples s{sampleParameters(controls, samples), std::vector<float>(samples),
              std::vector<float>(samples), std::vector<float>(samples - 1),
              std::vector<float>(samples - 1)};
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

}  // namespace zelkrin::internal
