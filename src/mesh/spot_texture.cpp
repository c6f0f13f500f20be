#include "mesh/spot_texture.h"

#include <zelkrin/limits.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "mesh/mesh.h"

namespace zelkrin::internal {

namespace {

// Pixels along an outline are sampled this many times on each axis.
constexpr int subsamples = 4;

// Far more than float's rounding of a point and a spot's centre, far less than a pixel.
constexpr double clearMargin = 1e-3;

std::uint8_t srgbByte(double linear) {
    return std::uint8_t(std::lround(std::clamp(srgbFromLinear(linear), 0.0, 1.0) * 255));
}

// The share of pixel (column, row) that lies in a spot, where `cornersInside` of its four
// corners do.
double spotShare(const CapOfTexture& cap, int size, int column, int row, int cornersInside) {
    if (cornersInside == 0 || cornersInside == 4) return cornersInside / 4.0;
    int count = 0;
    for (int j = 0; j < subsamples; ++j) {
        for (int i = 0; i < subsamples; ++i) {
            count += cap.inSpot((column + (i + 0.5) / subsamples) / size,
                                (row + (j + 0.5) / subsamples) / size);
        }
    }
    return double(count) / (subsamples * subsamples);
}

}  // namespace

std::array<float, 3> CapOfTexture::point(double u, double v) const {
    const double x = u - 0.5, z = v - 0.5;
    const double distance = std::hypot(x, z);
    const ControlPoints& cap = toadstool_.controls.cap;
    const double t = arc_.parameterAt(2 * distance);
    const double across = distance > 0 ? curveValue(cap.radius, t) / distance : 0.0;
    return {float(x * across), float(curveValue(cap.height, t)), float(z * across)};
}

bool CapOfTexture::inSpot(double u, double v) const {
    if (std::hypot(u - 0.5, v - 0.5) > 0.5) return false;
    const std::array<float, 3> p = point(u, v);
    return spotValue(p.data(), toadstool_.spots) <= 1.0f;
}

double CapOfTexture::clearance(double u, double v) const {
    const std::array<float, 3> p = point(u, v);
    double nearest = HUGE_VAL;
    for (const Spot& spot : toadstool_.spots) {
        const double away =
            std::hypot(double(p[0]) - spot.x, double(p[1]) - spot.y, double(p[2]) - spot.z);
        nearest = std::min(nearest, away - std::sqrt(double(spot.radiusSq)));
    }
    return nearest;
}

bool isUsableTextureSize(int size) {
    return size >= smallestTextureSize && size <= largestTextureSize && (size & (size - 1)) == 0;
}

std::string textureSizeRangeText() {
    return "a power of two from " + std::to_string(smallestTextureSize) + " to " +
           std::to_string(largestTextureSize);
}

Image spotTexture(const GrownToadstool& toadstool, int size) {
    if (!isUsableTextureSize(size)) {
        throw std::invalid_argument("texture size " + std::to_string(size) + " is not " +
                                    textureSizeRangeText());
    }
    const CapOfTexture cap(toadstool);
    // Whether each pixel corner is in a spot: a pixel whose four corners agree is taken as
    // whole, since a spot is far wider than a pixel. A corner well clear of every spot
    // vouches for the corners after it in its row that lie nearer than its clearance.
    const int corners = size + 1;
    const double cornersPerUnit = size / cap.reach();
    std::vector<char> inside(size_t(corners) * corners, 0);
    for (int row = 0; row < corners; ++row) {
        const double v = double(row) / size;
        for (int column = 0; column < corners; ++column) {
            const double u = double(column) / size;
            if (std::hypot(u - 0.5, v - 0.5) > 0.5) continue;
            const double clear = cap.clearance(u, v);
            if (clear > clearMargin) {
                // Clear of every spot to the row's end, and infinitely where there is none.
                const double skip = (clear - clearMargin) * cornersPerUnit;
                column += skip < corners ? int(skip) : corners;
                continue;
            }
            inside[size_t(row) * corners + column] = cap.inSpot(u, v);
        }
    }
    const Rgb& c = toadstool.capColor;
    const Rgb& s = toadstool.spotColor;
    const double capLinear[3] = {linearFromSrgb(c.red), linearFromSrgb(c.green),
                                 linearFromSrgb(c.blue)};
    const double spotLinear[3] = {linearFromSrgb(s.red), linearFromSrgb(s.green),
                                  linearFromSrgb(s.blue)};
    Image image{size, size, std::vector<std::uint8_t>(size_t(size) * size * 3), 3};
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const size_t at = size_t(row) * corners + column;
            const int cornersInside =
                inside[at] + inside[at + 1] + inside[at + corners] + inside[at + corners + 1];
            const double share = spotShare(cap, size, column, row, cornersInside);
            std::uint8_t* pixel = &image.pixels[(size_t(row) * size + column) * 3];
            for (int k = 0; k < 3; ++k)
                pixel[k] = srgbByte(capLinear[k] * (1 - share) + spotLinear[k] * share);
        }
    }
    return image;
}

}  // namespace zelkrin::internal
