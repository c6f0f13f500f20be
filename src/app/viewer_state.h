// The viewer's state: its random stream, the window and the two display lists, the view
// they are shown in, and the drag under way. viewer_state.cpp owns it; the callbacks
// change it through these functions and read it as values.
#pragma once

#include <cstdint>

#include "scene/display_lists.h"
#include "scene/view.h"

namespace zelkrin::internal {

constexpr int noDrag = -1;

// Seeds the viewer's random stream; every regeneration continues it.
void seedViewer(std::uint32_t seed);

// The window that every redraw is asked of.
void setViewerWindow(int windowId);

// Start values: the start view, and left-button mode at (0, 0).
void resetViewState();

// Obtains the two list names; needs the window's GL context.
void createViewerLists();

// Grows the next toadstool from the viewer's stream and recompiles both lists with it.
// Needs a current GL context.
void generateModel();

// Deletes both lists, before the program ends.
void deleteViewerLists();

// Shows or hides object 1 or 2.
void toggleObject(int object);

// GLUT mouse callback: records the position and which button drags.
void mouse(int button, int state, int x, int y);

// GLUT motion callback: turns or zooms by the movement since the last mouse event.
void motion(int x, int y);

// Asks GLUT to redraw the viewer's window.
void requestRedisplay();

// The view that the next frame shows, and the lists it shows.
View currentView();
DisplayLists viewerLists();
int viewerWindow();

// The drag under way: the GLUT button (noDrag when none) and the pointer position of the
// last mouse event, in window coordinates with y growing downward.
struct Drag {
    int mode;
    int lastX;
    int lastY;
};
Drag currentDrag();

}  // namespace zelkrin::internal
