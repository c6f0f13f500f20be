// The clipper as the viewer runs it, with the spot field at the corners computed from the
// spots, into a recording sink of the model's own.
#pragma once

#include "model/clipper.h"
#include "recording_sink.h"

namespace zelkrin::internal {

inline primitives::RecordingSink clippedFacet(const float corners[12], const float normal[3],
                                              int pass, const Spots& spots) {
    float values[4];
    cornerValues(corners, spots, values);
    primitives::RecordingSink sink;
    drawClippedFacet(sink, corners, normal, pass, values);
    return sink;
}

}  // namespace zelkrin::internal
