#include "app/view_state.h"

#include <GL/freeglut_std.h>

namespace zelkrin {

int windowId = 0;
int object1Visible = 1;
int object2Visible = 1;
Matrix4 rotationMatrix = identityMatrix;
float zoom = 3.0f;
int dragMode = GLUT_LEFT_BUTTON;
int lastX = 0;
int lastY = 0;

void resetViewState() {
    rotationMatrix = identityMatrix;
    // The left button's number, not noDrag: motion before any press rotates.
    dragMode = GLUT_LEFT_BUTTON;
    lastX = 0;
    lastY = 0;
    zoom = 3.0f;
    object1Visible = 1;
    object2Visible = 1;
}

void requestRedisplay() {
    glutSetWindow(windowId);
    glutPostRedisplay();
}

}  // namespace zelkrin
