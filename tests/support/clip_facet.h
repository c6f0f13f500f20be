// The clipper as the viewer runs it, into the recording GL, with the spot field at the
// corners computed from the spots.
#pragma once

#include "model/clipper.h"
#include "scene/gl_sink.h"

namespace zelkrin::internal {

inline void drawClippedFacet(const float corners[12], const float normal[3], int pass,
                             const Spots& spots) {
    float values[4];
    cornerValues(corners, spots, values);
    GlSink gl;
    drawClippedFacet(gl, corners, normal, pass, values);
}

}  // namespace zelkrin::internal
