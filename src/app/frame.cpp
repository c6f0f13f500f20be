#include "app/frame.h"

#include <GL/freeglut_std.h>

#include "app/viewer_state.h"
#include "scene/frame_drawing.h"

namespace zelkrin::internal {

void display() {
    glutSetWindow(viewerWindow());
    // The window's back buffer; an offscreen framebuffer has none.
    glDrawBuffer(GL_BACK);
    clearFrame();
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    drawFrame(width, height, currentView(), viewerLists());
    glutSwapBuffers();
    glFlush();
}

void reshape(int, int) {
    requestRedisplay();
}

}  // namespace zelkrin::internal
