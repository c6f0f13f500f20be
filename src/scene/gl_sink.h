// The sink that puts the sweeps' and the clipper's primitives into the GL display list
// being compiled: every call is the plain GL call.
#pragma once

#include <GL/gl.h>

#include "model/primitive.h"

namespace zelkrin::internal {

inline GLenum glMode(Primitive primitive) {
    switch (primitive) {
        case Primitive::triangles:
            return GL_TRIANGLES;
        case Primitive::triangleFan:
            return GL_TRIANGLE_FAN;
        case Primitive::quads:
            return GL_QUADS;
        case Primitive::quadStrip:
            return GL_QUAD_STRIP;
    }
    return GL_TRIANGLES;
}

struct GlSink {
    void begin(Primitive primitive) { glBegin(glMode(primitive)); }
    void normal(const float n[3]) { glNormal3fv(n); }
    void normal(double x, double y, double z) { glNormal3d(x, y, z); }
    void vertex(const float v[3]) { glVertex3fv(v); }
    void vertex(double x, double y, double z) { glVertex3d(x, y, z); }
    void end() { glEnd(); }
};

}  // namespace zelkrin::internal
