#include "app/mouse.h"

#include <cmath>

namespace zelkrin::internal {

Matrix4 rotationAboutY(double angle) {
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    return Matrix4{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

Matrix4 rotationAboutX(double angle) {
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    return Matrix4{{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 product;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a.m[4 * k + row]) * b.m[4 * column + k];
            product.m[4 * column + row] = static_cast<float>(sum);
        }
    }
    return product;
}

Matrix4 rotatedByDrag(const Matrix4& rotation, int dx, int dy) {
    // The step stands on the left, so it turns about an axis fixed to the screen.
    const Matrix4 turned = multiply(rotationAboutY(radiansPerPixel * dx), rotation);
    return multiply(rotationAboutX(radiansPerPixel * dy), turned);
}

float zoomedByDrag(float zoom, int pixels) {
    const float zoomed = static_cast<float>(zoom + zoomPerPixel * pixels);
    // Strict tests: a zoom that lands exactly on a limit stays as it is.
    if (zoomed < zoomMin) return zoomMin;
    if (zoomed > zoomMax) return zoomMax;
    return zoomed;
}

}  // namespace zelkrin::internal
