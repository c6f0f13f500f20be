#include "app/view_state.h"

#include <GL/freeglut_std.h>

namespace zelkrin {

// Start-up gives these their start values with resetViewState before any callback runs.
int windowId = 0;
int dragMode = 0;
int lastX = 0;
int lastY = 0;

void resetViewState() {
    resetView();
    // The left button's number, not noDrag: motion before any press rotates.
    dragMode = GLUT_LEFT_BUTTON;
    lastX = 0;
    lastY = 0;
}

void requestRedisplay() {
    glutSetWindow(windowId);
    glutPostRedisplay();
}

}  // namespace zelkrin
