#include "app/view_state.h"

#include <GL/freeglut_std.h>

namespace zelkrin {

// Start-up gives these their start values with resetViewState before any callback runs.
int object1Visible = 0;
int object2Visible = 0;
Matrix4 rotationMatrix = {};
float zoom = 0.0f;
int windowId = 0;
int dragMode = 0;
int lastX = 0;
int lastY = 0;

void resetViewState() {
    rotationMatrix = startView.rotation;
    zoom = startView.zoom;
    object1Visible = startView.object1Visible;
    object2Visible = startView.object2Visible;
    // The left button's number, not noDrag: motion before any press rotates.
    dragMode = GLUT_LEFT_BUTTON;
    lastX = 0;
    lastY = 0;
}

View currentView() {
    return View{rotationMatrix, zoom, object1Visible, object2Visible};
}

void requestRedisplay() {
    glutSetWindow(windowId);
    glutPostRedisplay();
}

}  // namespace zelkrin
