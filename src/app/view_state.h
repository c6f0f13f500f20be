// State shared by the window's callbacks: the window, which objects are shown, and the view.
#pragma once

namespace zelkrin {

// Column-major 4 x 4 matrix: element (row r, column c) at index 4c + r.
struct Matrix4 {
    float m[16];
};

constexpr Matrix4 identityMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

constexpr float zoomMin = 0.1f;
constexpr float zoomMax = 20.0f;
constexpr int noDrag = -1;

extern int windowId;
extern int object1Visible;
extern int object2Visible;
extern Matrix4 rotationMatrix;  // accumulated rotation of the model
extern float zoom;              // uniform scale, kept within [zoomMin, zoomMax]
extern int dragMode;            // GLUT button of the drag under way, noDrag when none
extern int lastX;               // pointer position of the last mouse event,
extern int lastY;               // in window coordinates with y growing downward

// Start values: identity rotation, zoom 3, both objects shown, left-button mode at (0, 0).
void resetViewState();

// Asks GLUT to redraw the viewer's window.
void requestRedisplay();

}  // namespace zelkrin
