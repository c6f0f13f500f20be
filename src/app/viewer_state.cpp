#include "app/viewer_state.h"

#include <GL/freeglut_std.h>

#include "app/mouse.h"
#include "model/toadstool.h"

namespace zelkrin::internal {

namespace {

// Start-up gives these their start values before any callback runs.
Random viewerRandom;
int windowId = 0;
GLuint object1List = 0;
GLuint object2List = 0;
int object1Visible = 0;
int object2Visible = 0;
Matrix4 rotationMatrix = {};  // accumulated rotation of the model
float zoom = 0.0f;            // uniform scale, kept within [zoomMin, zoomMax]
int dragMode = 0;             // GLUT button of the drag under way, noDrag when none
int lastX = 0;                // pointer position of the last mouse event,
int lastY = 0;                // in window coordinates with y growing downward

}  // namespace

void seedViewer(std::uint32_t seed) {
    viewerRandom.srand(seed);
}

void setViewerWindow(int id) {
    windowId = id;
}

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

void createViewerLists() {
    object1List = glGenLists(1);
    object2List = glGenLists(1);
}

void generateModel() {
    compileToadstool(growToadstool(viewerRandom), viewerLists());
}

void deleteViewerLists() {
    glDeleteLists(object1List, 1);
    glDeleteLists(object2List, 1);
}

void toggleObject(int object) {
    int& visible = object == 1 ? object1Visible : object2Visible;
    visible = visible == 0 ? 1 : 0;
}

void mouse(int button, int state, int x, int y) {
    lastX = x;
    lastY = y;
    dragMode = state == GLUT_DOWN ? button : noDrag;
}

void motion(int x, int y) {
    const int dx = x - lastX;
    const int dy = lastY - y;  // window y grows downward; up is positive
    lastX = x;
    lastY = y;
    if (dragMode == GLUT_LEFT_BUTTON) {
        const Matrix4 rotated = rotatedByDrag(rotationMatrix, dx, dy);
        rotationMatrix = rotated;
    } else if (dragMode == GLUT_RIGHT_BUTTON) {
        zoom = zoomedByDrag(zoom, dx + dy);
    }
    requestRedisplay();
}

void requestRedisplay() {
    glutSetWindow(windowId);
    glutPostRedisplay();
}

View currentView() {
    return View{rotationMatrix, zoom, object1Visible, object2Visible};
}

DisplayLists viewerLists() {
    return DisplayLists{object1List, object2List};
}

int viewerWindow() {
    return windowId;
}

Drag currentDrag() {
    return Drag{dragMode, lastX, lastY};
}

}  // namespace zelkrin::internal
