// What a drag does: a left-button drag turns the model about the screen's axes, a
// right-button drag zooms it. The callbacks that apply it are the state's own.
#pragma once

#include "scene/view.h"

namespace zelkrin::internal {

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

}  // namespace zelkrin::internal
