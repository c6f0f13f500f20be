/*
 * Rebuilds primitives from a sequence of recorded OpenGL calls. parse walks the calls in order,
 * adds normals and vertices to the newest primitive while a glBegin is open, and skips calls
 * outside one. An error does not stop it: the message goes to the caller's string, where a later
 * one replaces it, and success leaves the string untouched, so the caller must pass it in empty.
 */
#include "gl_primitives.h"

#include <GL/gl.h>

namespace primitives {

zelkrin::internal::Primitive modeOf(double glMode, std::string* error) {
    using Mode = zelkrin::internal::Primitive;
    switch (GLenum(glMode)) {
        case GL_TRIANGLE_FAN:
            return Mode::triangleFan;
        case GL_TRIANGLES:
            return Mode::triangles;
        case GL_QUADS:
            return Mode::quads;
        case GL_QUAD_STRIP:
            return Mode::quadStrip;
    }
    *error = "a primitive the model never draws: " + std::to_string(glMode);
    // Only a placeholder that lets parse go on; the message in `error` marks the result as
    // invalid.
    return Mode::triangles;
}

std::vector<Primitive> parse(const std::vector<recorder::Call>& calls, std::string* error) {
    std::vector<Primitive> result;
    bool open = false;
    for (const recorder::Call& call : calls) {
        if (call.name == "glBegin") {
            if (open) *error = "glBegin inside glBegin";
            open = true;
            result.push_back(Primitive{});
            result.back().mode = modeOf(call.args[0], error);
        } else if (call.name == "glEnd") {
            if (!open) *error = "glEnd without glBegin";
            open = false;
        } else if (!open) {
            continue;
        } else if (call.name == "glNormal3fv" || call.name == "glNormal3d") {
            Primitive& p = result.back();
            // Set only if the primitive's first normal precedes all its vertices; a normal that
            // first comes after a vertex leaves it false.
            if (p.vertices.empty() && p.normalCount == 0) p.normalBeforeFirstVertex = true;
            p.normalCount++;
            // Each normal overwrites the last, so `normal` speaks for the whole primitive only
            // when normalCount is 1.
            p.normal = {call.args[0], call.args[1], call.args[2]};
        } else if (call.name == "glVertex3fv" || call.name == "glVertex3d") {
            result.back().vertices.push_back({call.args[0], call.args[1], call.args[2]});
        } else {
            *error = "unexpected call inside a primitive: " + call.name;
        }
    }
    if (open) *error = "primitive not ended";
    return result;
}

}  // namespace primitives
