// What the sweeps and the clipper hand on: primitives in OpenGL's sense, each assembled into
// triangles as OpenGL assembles it. A sink has begin(Primitive), normal(...), vertex(...)
// and end(); it is a template parameter, so the viewer's display lists pay for no indirection.
#pragma once

namespace zelkrin::internal {

enum class Primitive { triangles, triangleFan, quads, quadStrip };

}  // namespace zelkrin::internal
