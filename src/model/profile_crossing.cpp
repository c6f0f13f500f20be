/*
 * Finds where the cap and stem polylines first cross, measured along the cap from its first
 * sample. Each pair of segments passes a cheap bounding-box test before a linear solve gives the
 * shares along both. Cap segments are walked in order, so the search stops at the earliest one
 * that is crossed, and the least share on it wins.
 */
#include "model/profile_crossing.h"

#include <algorithm>

namespace zelkrin::internal {

namespace {

struct Segment {
    double r0, y0, r1, y1;
};

Segment segmentOf(const float radius[], const float height[], int i) {
    return {radius[i], height[i], radius[i + 1], height[i + 1]};
}

bool boxesMeet(const Segment& a, const Segment& b) {
    return std::max(a.r0, a.r1) >= std::min(b.r0, b.r1) &&
           std::max(b.r0, b.r1) >= std::min(a.r0, a.r1) &&
           std::max(a.y0, a.y1) >= std::min(b.y0, b.y1) &&
           std::max(b.y0, b.y1) >= std::min(a.y0, a.y1);
}

// Where the two segments cross, as shares along each, in double from the float samples;
// parallel segments do not cross.
bool crossing(const Segment& a, const Segment& b, double& shareA, double& shareB) {
    // With g running from a's start to b's start, its cross product with the other segment's
    // direction, divided by across, gives each share. For a from (0, 0) to (2, 0) and b from (1,
    // -1) to (1, 3), across is 8, shareA 4 / 8 = 0.5 and shareB 2 / 8 = 0.25.
    const double ar = a.r1 - a.r0, ay = a.y1 - a.y0, br = b.r1 - b.r0, by = b.y1 - b.y0;
    const double across = ar * by - ay * br;
    if (across == 0) return false;
    const double gr = b.r0 - a.r0, gy = b.y0 - a.y0;
    shareA = (gr * by - gy * br) / across;
    shareB = (gr * ay - gy * ar) / across;
    return shareA >= 0 && shareA <= 1 && shareB >= 0 && shareB <= 1;
}

}  // namespace

std::optional<ProfileCrossing> profileCrossing(int capSamples, const float capRadius[],
                                               const float capHeight[], int stemSamples,
                                               const float stemRadius[], const float stemHeight[]) {
    const int lastCapSegment = capSamples - 2;
    std::optional<ProfileCrossing> first;
    for (int i = 0; i <= lastCapSegment; ++i) {
        const Segment cap = segmentOf(capRadius, capHeight, i);
        for (int j = 0; j + 1 < stemSamples; ++j) {
            // The two segments that end and start at the shared point meet there.
            if (i == lastCapSegment && j == 0) continue;
            const Segment stem = segmentOf(stemRadius, stemHeight, j);
            double a, b;
            if (!boxesMeet(cap, stem) || !crossing(cap, stem, a, b)) continue;
            // Stem order is not cap order: a later stem segment can cross nearer this cap
            // segment's start. On a tie the earlier stem segment stays.
            if (first && first->capShare <= a) continue;
            first = ProfileCrossing{i,
                                    a,
                                    j,
                                    b,
                                    float(cap.r0 + a * (cap.r1 - cap.r0)),
                                    float(cap.y0 + a * (cap.y1 - cap.y0))};
        }
        if (first) return first;
    }
    return first;
}

}  // namespace zelkrin::internal
