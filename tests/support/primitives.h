// Primitives as the model hands them on, split into triangles the way OpenGL does, so that
// tests can measure areas, winding and coverage: recorded by a sink of the model's own
// (recording_sink.h) or read back from the recording OpenGL (gl_primitives.h).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "model/primitive.h"

namespace primitives {

using Vec3 = std::array<double, 3>;

struct Primitive {
    zelkrin::internal::Primitive mode = zelkrin::internal::Primitive::triangles;
    int normalCount = 0;
    bool normalBeforeFirstVertex = false;
    Vec3 normal{};
    std::vector<Vec3> vertices;
};

struct Triangle {
    Vec3 a, b, c;
};

// True when the vertex count is one that the mode can take in full.
bool isComplete(const Primitive& primitive);

// The triangles OpenGL forms from a fan, triangles, quads (split 0-1-2, 0-2-3) or a quad strip.
std::vector<Triangle> triangles(const Primitive& primitive);

Vec3 sub(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
double dot(const Vec3& a, const Vec3& b);

// Twice the signed area of a triangle seen along `up` (positive when counter-clockwise).
double signedArea2(const Triangle& t, const Vec3& up);

}  // namespace primitives
