#include "model/painted_cap.h"

namespace zelkrin::internal {

namespace {

// A facet splits where a spot's outline passes within half a radius of it: it has fine
// corners nearer a spot's centre than 1.5 radii and corners farther than 0.5 (the spot
// field is the distance to the nearest centre in radii, squared). Inside a spot, as
// outside, the texture is one colour, and a coarse facet shows it as well as fine ones.
constexpr float outlineFrom = 0.5f * 0.5f, outlineTo = 1.5f * 1.5f;

}  // namespace

int refinementFor(int detail) {
    int refinement = 1;
    while (detail * refinement < refinedDetail) refinement *= 2;
    return refinement;
}

std::vector<float> refinedParameters(const std::vector<float>& coarse, int refinement) {
    std::vector<float> fine;
    for (size_t i = 0; i + 1 < coarse.size(); ++i) {
        const double from = coarse[i], to = coarse[i + 1];
        fine.push_back(coarse[i]);
        for (int j = 1; j < refinement; ++j) {
            fine.push_back(float(from + (to - from) * j / refinement));
        }
    }
    fine.push_back(coarse.back());
    return fine;
}

std::vector<char> refinedFacets(int sectors, int samples, int refinement, const float values[]) {
    const int segments = samples - 1, fineSamples = refinement * segments + 1;
    std::vector<char> refined(size_t(sectors) * segments, 0);
    if (refinement == 1) return refined;  // the level is fine enough as it is
    // The last segment ends on the ring that the stem meets, which keeps its corners.
    const int splittable = segments - 1;
    for (int s = 0; s < sectors; ++s) {
        for (int i = 0; i < splittable; ++i) {
            bool near = false, far = false;
            for (int b = refinement * s; b <= refinement * (s + 1); ++b) {
                for (int j = refinement * i; j <= refinement * (i + 1); ++j) {
                    near = near || values[b * fineSamples + j] < outlineTo;
                    far = far || values[b * fineSamples + j] > outlineFrom;
                }
            }
            refined[s * segments + i] = near && far;
        }
    }
    const auto split = [&](int s, int i) { return isSplit(refined, sectors, segments, s, i); };
    for (bool changed = true; changed;) {
        changed = false;
        for (int s = 0; s < sectors; ++s) {
            for (int i = 0; i < splittable; ++i) {
                if (split(s, i)) continue;
                const int beside =
                    split(s, i - 1) + split(s + 1, i) + split(s, i + 1) + split(s - 1, i);
                if (beside >= 2) refined[s * segments + i] = changed = true;
            }
        }
    }
    return refined;
}

}  // namespace zelkrin::internal
