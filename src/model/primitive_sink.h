// Where the sweeps and the clipper put their primitives: OpenGL for the viewer's display
// lists, a mesh for the exporter. A sink has begin(mode), normal(...), vertex(...) and
// end(); taken as a template parameter, GlSink compiles down to the plain GL calls.
#pragma once

#include <GL/gl.h>

namespace zelkrin {

struct GlSink {
    void begin(GLenum mode) { glBegin(mode); }
    void normal(const float n[3]) { glNormal3fv(n); }
    void normal(double x, double y, double z) { glNormal3d(x, y, z); }
    void vertex(const float v[3]) { glVertex3fv(v); }
    void vertex(double x, double y, double z) { glVertex3d(x, y, z); }
    void end() { glEnd(); }
};

}  // namespace zelkrin
