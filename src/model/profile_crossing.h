// Where the stem's sampled profile comes out through the cap's underside. Both profiles
// start or end at (1, -0.7); where the stem leaves it above the cap's underside, it runs up
// inside the cap and crosses the underside further out, and a surface swept from both would
// cross itself there. The outer surface is the cap down to that crossing and the stem on
// from it.
#pragma once

#include <optional>

namespace zelkrin::internal {

// A point where cap segment `capSegment` (from cap sample i to i + 1) crosses stem segment
// `stemSegment`, `capShare` of the way along the one and `stemShare` along the other, each
// from 0 to 1; and the point, rounded once to float.
struct ProfileCrossing {
    int capSegment;
    double capShare;
    int stemSegment;
    double stemShare;
    float radius, height;
};

// The crossing of the two polylines that lies first along the cap, from the apex, leaving
// out the point they start from; none where they only meet there. What is left of the cap
// before it and of the stem after it cannot cross: any crossing of theirs would lie on the
// cap before the first.
std::optional<ProfileCrossing> profileCrossing(int capSamples, const float capRadius[],
                                               const float capHeight[], int stemSamples,
                                               const float stemRadius[], const float stemHeight[]);

}  // namespace zelkrin::internal
