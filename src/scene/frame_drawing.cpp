#include "scene/frame_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace zelkrin::internal {

namespace {

// w = 0 makes the light directional, from the upper right on the viewer's side.
const float lightPosition[4] = {50.0f, 50.0f, 100.0f, 0.0f};
// The spot cutoff stays at its default of 180 degrees, so this direction does not show.
const float lightSpotDirection[3] = {-1.0f, -1.0f, -1.0f};

void setProjection(int width, int height) {
    const ViewExtents extents = viewExtents(width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-extents.halfWidth, extents.halfWidth, -extents.halfHeight, extents.halfHeight, -1000.0,
            1000.0);
}

}  // namespace

ViewExtents viewExtents(int width, int height) {
    // A minimised window reports 0; a side of 1 keeps the ratio finite for an empty viewport.
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    if (w > h) return {double(40 * w) / double(2 * h), 20.0};
    return {20.0, double(40 * h) / double(2 * w)};
}

void clearFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

namespace {

// Everything of a frame before its objects.
void setUpFrame(int width, int height, const View& view) {
    glViewport(0, 0, width, height);
    setProjection(width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_FLAT);

    // Set under the identity, so the light stays fixed to the viewer while the model turns.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, lightSpotDirection);

    gluLookAt(0.0, 0.0, -100.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glMultMatrixf(view.rotation.m);
    glScalef(view.zoom, view.zoom, view.zoom);
}

}  // namespace

void drawFrame(int width, int height, const View& view, const DisplayLists& lists) {
    setUpFrame(width, height, view);
    if (view.object1Visible != 0) glCallList(lists.object1);
    if (view.object2Visible != 0) glCallList(lists.object2);
}

void drawFrame(int width, int height, const View& view, const GrownToadstool& toadstool) {
    setUpFrame(width, height, view);
    const CapGrid grid = capGrid(toadstool);
    if (view.object1Visible != 0) drawObject(1, toadstool, grid);
    if (view.object2Visible != 0) drawObject(2, toadstool, grid);
}

}  // namespace zelkrin::internal
