// The window's frame: the shared frame drawing with the window's own calls around it.
#pragma once

#include "scene/frame_drawing.h"

namespace zelkrin::internal {

// GLUT display callback.
void display();

// GLUT reshape callback: the frame reads the size itself, so this only asks for a redraw.
void reshape(int width, int height);

}  // namespace zelkrin::internal
