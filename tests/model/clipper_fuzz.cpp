// libFuzzer target for the clipper: any finite corners and spot set give at most one
// complete primitive per pass, and the two passes together rebuild the facet exactly.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clip_facet.h"
#include "model/clipper.h"
#include "model/spots.h"
#include "primitives.h"

namespace {

using primitives::Vec3;

constexpr int floatCount = 12 + 4 * zelkrin::internal::spotCount;
constexpr float coordinateLimit = 1e6f;

void require(bool condition) {
    if (!condition) std::abort();
}

// Half the sum of p_i x p_(i+1) around a loop: additive over any split of a surface whose
// cut edges the two sides run in opposite directions, planar or not.
Vec3 add(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

Vec3 triangleArea(const primitives::Triangle& t) {
    return add(add(primitives::cross(t.a, t.b), primitives::cross(t.b, t.c)),
               primitives::cross(t.c, t.a));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    float f[floatCount];
    if (size < sizeof f) return 0;
    std::memcpy(f, data, sizeof f);
    for (float v : f) {
        if (!std::isfinite(v) || std::fabs(v) > coordinateLimit) return 0;
    }
    float corners[12];
    std::memcpy(corners, f, sizeof corners);
    zelkrin::internal::Spots spots(zelkrin::internal::spotCount);
    for (int n = 0; n < zelkrin::internal::spotCount; ++n) {
        const float* s = &f[12 + 4 * n];
        if (!(s[3] > 0.0f)) return 0;  // the field needs a positive radiusSq
        spots[n] = {s[0], s[1], s[2], s[3]};
    }

    const float normal[3] = {0.25f, -1.0f, 2.0f};
    Vec3 pieces = {0, 0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        const primitives::RecordingSink sink =
            zelkrin::internal::clippedFacet(corners, normal, pass, spots);
        const auto& drawn = sink.primitives;
        require(sink.error.empty());
        require(drawn.size() <= 1);
        for (const auto& p : drawn) {
            require(primitives::isComplete(p));
            require(p.vertices.size() <= 6);
            require(p.normalCount == 1 && p.normalBeforeFirstVertex);
            require(p.normal == (Vec3{0.25, -1.0, 2.0}));
            for (const auto& t : primitives::triangles(p)) pieces = add(pieces, triangleArea(t));
        }
    }

    Vec3 facet = {0, 0, 0};
    double scale = 0;
    for (int i = 0; i < 4; ++i) {
        const float* a = &corners[3 * i];
        const float* b = &corners[3 * ((i + 1) % 4)];
        facet = add(facet, primitives::cross({a[0], a[1], a[2]}, {b[0], b[1], b[2]}));
        for (int k = 0; k < 3; ++k) scale = std::fmax(scale, std::fabs(a[k]));
    }
    const double tolerance = 1e-5 * scale * scale + 1e-30;
    for (int k = 0; k < 3; ++k) require(std::fabs(pieces[k] - facet[k]) <= tolerance);
    return 0;
}
