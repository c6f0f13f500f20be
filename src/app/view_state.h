// State shared by the window's callbacks: the window, the view it shows, and the drag.
#pragma once

#include "scene/view.h"

namespace zelkrin {

constexpr int noDrag = -1;

extern int object1Visible;
extern int object2Visible;
extern Matrix4 rotationMatrix;  // accumulated rotation of the model
extern float zoom;              // uniform scale, kept within [zoomMin, zoomMax]

extern int windowId;
extern int dragMode;  // GLUT button of the drag under way, noDrag when none
extern int lastX;     // pointer position of the last mouse event,
extern int lastY;     // in window coordinates with y growing downward

// Start values: the start view, and left-button mode at (0, 0).
void resetViewState();

// The view that the next frame shows.
View currentView();

// Asks GLUT to redraw the viewer's window.
void requestRedisplay();

}  // namespace zelkrin
