// Drawing one frame: buffers, projection, light, camera, the view, and the two lists.
#pragma once

namespace zelkrin {

struct ViewExtents {
    double halfWidth;
    double halfHeight;
};

// Orthographic half extents in which the window's shorter side spans 40 units.
ViewExtents viewExtents(int width, int height);

// GLUT display callback.
void display();

// GLUT reshape callback: the frame reads the size itself, so this only asks for a redraw.
void reshape(int width, int height);

}  // namespace zelkrin
