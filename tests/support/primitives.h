// Reads recorded GL calls back as primitives and splits them into triangles the way
// OpenGL does, so tests can measure areas, winding and coverage.
#pragma once

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "recorder.h"

namespace primitives {

using Vec3 = std::array<double, 3>;

struct Primitive {
    GLenum mode = 0;
    int normalCount = 0;
    bool normalBeforeFirstVertex = false;
    Vec3 normal{};
    std::vector<Vec3> vertices;
};

struct Triangle {
    Vec3 a, b, c;
};

// Every glBegin ... glEnd in the calls; any other call between them is an error.
std::vector<Primitive> parse(const std::vector<recorder::Call>& calls, std::string* error);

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
