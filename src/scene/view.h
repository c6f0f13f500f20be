// What a frame shows of the toadstool: its rotation, its zoom and which objects are shown.
// The viewer's mouse and commands change its own; the exporter renders the start view.
#pragma once

namespace zelkrin::internal {

// Column-major 4 x 4 matrix: element (row r, column c) at index 4c + r.
struct Matrix4 {
    float m[16];
};

constexpr Matrix4 identityMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

constexpr float startZoom = 3.0f;
constexpr float zoomMin = 0.1f;
constexpr float zoomMax = 20.0f;

struct View {
    Matrix4 rotation;  // accumulated rotation of the model
    float zoom;        // uniform scale, kept within [zoomMin, zoomMax]
    int object1Visible;
    int object2Visible;
};

// No rotation, zoom 3, both objects shown.
constexpr View startView = {identityMatrix, startZoom, 1, 1};

}  // namespace zelkrin::internal
