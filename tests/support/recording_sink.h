// A sink for the sweeps' and the clipper's primitives that records them as they come, so
// that the model is tested without OpenGL: each primitive with its mode, its vertices, its
// last normal and how many normals it was given, and how they came.
#pragma once

#include <string>
#include <vector>

#include "primitives.h"

namespace primitives {

struct RecordingSink {
    std::vector<Primitive> primitives;
    std::string error;         // the first call out of place, or ""
    bool floatNormals = true;  // every normal came as floats, as glNormal3fv takes them
    bool floatVertices = true;

    void begin(zelkrin::internal::Primitive mode) {
        if (open && error.empty()) error = "begin inside a primitive";
        open = true;
        primitives.push_back(Primitive{});
        primitives.back().mode = mode;
    }
    void normal(const float n[3]) { addNormal(n[0], n[1], n[2]); }
    void normal(double x, double y, double z) {
        floatNormals = false;
        addNormal(x, y, z);
    }
    void vertex(const float v[3]) { addVertex(v[0], v[1], v[2]); }
    void vertex(double x, double y, double z) {
        floatVertices = false;
        addVertex(x, y, z);
    }
    void end() {
        if (!open && error.empty()) error = "end without begin";
        open = false;
    }

private:
    bool open = false;

    Primitive* current() {
        if (!open) {
            if (error.empty()) error = "a normal or vertex outside a primitive";
            return nullptr;
        }
        return &primitives.back();
    }
    void addNormal(double x, double y, double z) {
        Primitive* p = current();
        if (!p) return;
        if (p->vertices.empty() && p->normalCount == 0) p->normalBeforeFirstVertex = true;
        ++p->normalCount;
        p->normal = {x, y, z};
    }
    void addVertex(double x, double y, double z) {
        if (Primitive* p = current()) p->vertices.push_back({x, y, z});
    }
};

}  // namespace primitives
