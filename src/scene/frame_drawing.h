// Drawing one frame of the toadstool into whatever framebuffer is bound: the viewer's
// window and the exporter's offscreen picture share it.
#pragma once

#include "scene/display_lists.h"
#include "scene/view.h"

namespace zelkrin::internal {

struct ViewExtents {
    double halfWidth;
    double halfHeight;
};

// Orthographic half extents in which the shorter side spans 40 units.
ViewExtents viewExtents(int width, int height);

// Clears colour and depth and enables what every frame relies on.
void clearFrame();

// Viewport, projection, light, camera and the view, then the visible display lists.
void drawFrame(int width, int height, const View& view, const DisplayLists& lists);

// The same frame with the toadstool drawn at once instead of from lists: what one picture
// of it needs, without compiling lists that are called only once.
void drawFrame(int width, int height, const View& view, const GrownToadstool& toadstool);

}  // namespace zelkrin::internal
