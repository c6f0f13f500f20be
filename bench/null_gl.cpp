// OpenGL entry points that only count calls, so a benchmark of the model measures the
// program's own arithmetic and not a recorder's bookkeeping.
#include <GL/gl.h>

long glCallCount = 0;

void glNewList(GLuint, GLenum) {
    ++glCallCount;
}
void glEndList() {
    ++glCallCount;
}
void glLightfv(GLenum, GLenum, const GLfloat*) {
    ++glCallCount;
}
void glBegin(GLenum) {
    ++glCallCount;
}
void glEnd() {
    ++glCallCount;
}
void glNormal3fv(const GLfloat*) {
    ++glCallCount;
}
void glVertex3fv(const GLfloat*) {
    ++glCallCount;
}
void glNormal3d(GLdouble, GLdouble, GLdouble) {
    ++glCallCount;
}
void glVertex3d(GLdouble, GLdouble, GLdouble) {
    ++glCallCount;
}
