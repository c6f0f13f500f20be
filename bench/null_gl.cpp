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

// The rest of what the viewer's state calls, never reached by the benchmarks.
GLuint glGenLists(GLsizei) {
    return 1;
}
void glDeleteLists(GLuint, GLsizei) {}
extern "C" void glutSetWindow(int) {}
extern "C" void glutPostRedisplay() {}
