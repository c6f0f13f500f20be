// Mouse interaction: a left-button drag turns the model about the screen's axes, a
// right-button drag zooms it.
#pragma once

#include "app/view_state.h"

namespace zelkrin {

constexpr double radiansPerPixel = 0.05;
constexpr double zoomPerPixel = 0.01;

// Right-handed rotations about world +y (turns +z toward +x) and world +x (+y toward +z).
Matrix4 rotationAboutY(double angle);
Matrix4 rotationAboutX(double angle);

// a * b, each element accumulated in double and rounded once.
Matrix4 multiply(const Matrix4& a, const Matrix4& b);

// The rotation after a drag step of (dx, dy) pixels, dy positive upward.
Matrix4 rotatedByDrag(const Matrix4& rotation, int dx, int dy);

// The zoom after `pixels` of rightward plus upward movement, clamped to its limits.
float zoomedByDrag(float zoom, int pixels);

// GLUT mouse callback: records the position and which button drags.
void mouse(int button, int state, int x, int y);

// GLUT motion callback: turns or zooms by the movement since the last mouse event.
void motion(int x, int y);

}  // namespace zelkrin
