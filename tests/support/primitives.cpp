/*
 * Checks primitives and breaks them into triangles, whose signed areas the vector helpers then
 * measure. Each split keeps the primitive's winding, so the sign of an area tells which way the
 * original faced. Leftover vertices are dropped without notice, which only isComplete can tell.
 */
#include "primitives.h"

namespace primitives {

using Mode = zelkrin::internal::Primitive;

bool isComplete(const Primitive& p) {
    const size_t n = p.vertices.size();
    switch (p.mode) {
        case Mode::triangleFan:
            return n >= 3;
        case Mode::triangles:
            // Zero is a multiple of three, so an empty primitive is ruled out separately.
            return n > 0 && n % 3 == 0;
        case Mode::quads:
            return n > 0 && n % 4 == 0;
        case Mode::quadStrip:
            return n >= 4 && n % 2 == 0;
    }
    return false;
}

std::vector<Triangle> triangles(const Primitive& p) {
    const std::vector<Vec3>& v = p.vertices;
    std::vector<Triangle> result;
    switch (p.mode) {
        case Mode::triangleFan:
            // The bound adds to i because size() - 1 would wrap round on an empty list.
            for (size_t i = 1; i + 1 < v.size(); ++i) result.push_back({v[0], v[i], v[i + 1]});
            break;
        case Mode::triangles:
            for (size_t i = 0; i + 2 < v.size(); i += 3)
                result.push_back({v[i], v[i + 1], v[i + 2]});
            break;
        case Mode::quads:
            for (size_t i = 0; i + 3 < v.size(); i += 4) {
                result.push_back({v[i], v[i + 1], v[i + 2]});
                result.push_back({v[i], v[i + 2], v[i + 3]});
            }
            break;
        case Mode::quadStrip:
            // Quad n is made of vertices 2n, 2n+1, 2n+3, 2n+2.
            for (size_t i = 0; i + 3 < v.size(); i += 2) {
                result.push_back({v[i], v[i + 1], v[i + 3]});
                result.push_back({v[i], v[i + 3], v[i + 2]});
            }
            break;
    }
    return result;
}

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The result scales with the length of up, so areas need a unit vector. With up (0,0,1), the
// triangle (0,0,0), (1,0,0), (0,1,0) gives 1, and -1 with b and c swapped.
double signedArea2(const Triangle& t, const Vec3& up) {
    return dot(cross(sub(t.b, t.a), sub(t.c, t.a)), up);
}

}  // namespace primitives
