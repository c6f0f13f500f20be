// OpenGL and GLU entry points that record instead of drawing.
#include <GL/gl.h>
#include <GL/glu.h>

#include "recorder.h"

using recorder::record;

namespace {
// How many floats glLightfv reads through its pointer: three for a spot direction, one for a spot
// exponent or cutoff, and four for colours and the position. Too large a count would read past the
// caller's array.
int lightValueCount(GLenum pname) {
    return pname == GL_SPOT_DIRECTION                             ? 3
           : pname == GL_SPOT_EXPONENT || pname == GL_SPOT_CUTOFF ? 1
                                                                  : 4;
}
}  // namespace

// Arguments are recorded as doubles, which hold 32-bit integers and floats exactly, so tests can
// compare them without a tolerance.
void glNewList(GLuint list, GLenum mode) {
    record("glNewList", {double(list), double(mode)});
}
void glEndList() {
    record("glEndList", {});
}
void glCallList(GLuint list) {
    record("glCallList", {double(list)});
}
void glDeleteLists(GLuint list, GLsizei range) {
    record("glDeleteLists", {double(list), double(range)});
}
GLuint glGenLists(GLsizei range) {
    // Read before the counter moves, since the caller gets the first name of the block: with 5 as
    // the next name and a range of 2, it gets 5 and the next block starts at 7.
    const GLuint name = recorder::glut().nextListName;
    recorder::glut().nextListName += range;
    record("glGenLists", {double(range)});
    return name;
}
void glLightfv(GLenum light, GLenum pname, const GLfloat* params) {
    // The light and the parameter come first, then the values, so a diffuse colour is recorded
    // with six arguments.
    std::vector<double> args = {double(light), double(pname)};
    for (int i = 0; i < lightValueCount(pname); ++i) args.push_back(params[i]);
    record("glLightfv", args);
}
void glBegin(GLenum mode) {
    record("glBegin", {double(mode)});
}
void glEnd() {
    record("glEnd", {});
}
// The values are copied during the call, so the caller may reuse its array. The name differs from
// glNormal3d, which lets a test tell single from double precision.
void glNormal3fv(const GLfloat* v) {
    record("glNormal3fv", {v[0], v[1], v[2]});
}
void glVertex3fv(const GLfloat* v) {
    record("glVertex3fv", {v[0], v[1], v[2]});
}
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
    record("glNormal3d", {x, y, z});
}
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    record("glVertex3d", {x, y, z});
}
void glDrawBuffer(GLenum mode) {
    record("glDrawBuffer", {double(mode)});
}
void glClear(GLbitfield mask) {
    record("glClear", {double(mask)});
}
void glEnable(GLenum cap) {
    record("glEnable", {double(cap)});
}
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    record("glViewport", {double(x), double(y), double(w), double(h)});
}
void glMatrixMode(GLenum mode) {
    record("glMatrixMode", {double(mode)});
}
void glLoadIdentity() {
    record("glLoadIdentity", {});
}
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    record("glOrtho", {l, r, b, t, n, f});
}
void glShadeModel(GLenum mode) {
    record("glShadeModel", {double(mode)});
}
void glMultMatrixf(const GLfloat* m) {
    // The pointer must lead to sixteen floats; they are kept in memory order, which OpenGL reads
    // column by column.
    record("glMultMatrixf", std::vector<double>(m, m + 16));
}
// Floats are widened, not rounded again: a scale of 0.1f is recorded as double(0.1f), which is not
// equal to 0.1.
void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    record("glScalef", {x, y, z});
}
void glFlush() {
    record("glFlush", {});
}
void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,
               GLdouble ux, GLdouble uy, GLdouble uz) {
    // Recorded as one call under its own name; no matrix call follows from it.
    record("gluLookAt", {ex, ey, ez, cx, cy, cz, ux, uy, uz});
}
