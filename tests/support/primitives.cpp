#include "primitives.h"

namespace primitives {

std::vector<Primitive> parse(const std::vector<recorder::Call>& calls, std::string* error) {
    std::vector<Primitive> result;
    bool open = false;
    for (const recorder::Call& call : calls) {
        if (call.name == "glBegin") {
            if (open) *error = "glBegin inside glBegin";
            open = true;
            result.push_back(Primitive{});
            result.back().mode = static_cast<GLenum>(call.args[0]);
        } else if (call.name == "glEnd") {
            if (!open) *error = "glEnd without glBegin";
            open = false;
        } else if (!open) {
            continue;
        } else if (call.name == "glNormal3fv" || call.name == "glNormal3d") {
            Primitive& p = result.back();
            if (p.vertices.empty() && p.normalCount == 0) p.normalBeforeFirstVertex = true;
            p.normalCount++;
            p.normal = {call.args[0], call.args[1], call.args[2]};
        } else if (call.name == "glVertex3fv" || call.name == "glVertex3d") {
            result.back().vertices.push_back({call.args[0], call.args[1], call.args[2]});
        } else {
            *error = "unexpected call inside a primitive: " + call.name;
        }
    }
    if (open) *error = "primitive not ended";
    return result;
}

bool isComplete(const Primitive& p) {
    const size_t n = p.vertices.size();
    switch (p.mode) {
        case GL_TRIANGLE_FAN:
            return n >= 3;
        case GL_TRIANGLES:
            return n > 0 && n % 3 == 0;
        case GL_QUADS:
            return n > 0 && n % 4 == 0;
        case GL_QUAD_STRIP:
            return n >= 4 && n % 2 == 0;
        default:
            return false;
    }
}

std::vector<Triangle> triangles(const Primitive& p) {
    const std::vector<Vec3>& v = p.vertices;
    std::vector<Triangle> result;
    switch (p.mode) {
        case GL_TRIANGLE_FAN:
            for (size_t i = 1; i + 1 < v.size(); ++i) result.push_back({v[0], v[i], v[i + 1]});
            break;
        case GL_TRIANGLES:
            for (size_t i = 0; i + 2 < v.size(); i += 3)
                result.push_back({v[i], v[i + 1], v[i + 2]});
            break;
        case GL_QUADS:
            for (size_t i = 0; i + 3 < v.size(); i += 4) {
                result.push_back({v[i], v[i + 1], v[i + 2]});
                result.push_back({v[i], v[i + 2], v[i + 3]});
            }
            break;
        case GL_QUAD_STRIP:
            // Quad n is made of vertices 2n, 2n+1, 2n+3, 2n+2.
            for (size_t i = 0; i + 3 < v.size(); i += 2) {
                result.push_back({v[i], v[i + 1], v[i + 3]});
                result.push_back({v[i], v[i + 3], v[i + 2]});
            }
            break;
        default:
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

double signedArea2(const Triangle& t, const Vec3& up) {
    return dot(cross(sub(t.b, t.a), sub(t.c, t.a)), up);
}

}  // namespace primitives
