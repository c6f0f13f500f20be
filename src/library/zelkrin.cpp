// The library's public face: the model and the exporter's mesh and writers behind the
// standard-library types of <zelkrin/zelkrin.h>.
#include <zelkrin/zelkrin.h>

#include <cstdio>
#include <stdexcept>

#include "export/file_mesh.h"
#include "export/gltf_export.h"
#include "export/obj_export.h"

namespace zelkrin {

struct Toadstool::Grown {
    GrownToadstool value;
};

struct detail::Access {
    static Toadstool make(std::uint32_t seed, int generation, GrownToadstool grown) {
        return Toadstool(seed, generation,
                         std::make_shared<const Toadstool::Grown>(Toadstool::Grown{grown}));
    }
    static const GrownToadstool& grown(const Toadstool& t) { return t.grown_->value; }
};

namespace {

const std::string generator = std::string("libzelkrin ") + ZELKRIN_VERSION;

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

Part publicPart(MeshPart&& part) {
    return Part{std::move(part.name),
                {part.color[0], part.color[1], part.color[2]},
                std::move(part.positions),
                std::move(part.normals),
                std::move(part.indices)};
}

MeshPart internalPart(const Part& part) {
    return MeshPart{part.name,
                    {part.color[0], part.color[1], part.color[2]},
                    part.positions,
                    part.normals,
                    part.indices};
}

ToadstoolMesh internalMesh(const Mesh& mesh) {
    if (mesh.parts.size() != 3) {
        throw std::invalid_argument("a toadstool's mesh has 3 parts, not " +
                                    std::to_string(mesh.parts.size()));
    }
    return ToadstoolMesh{mesh.seed, mesh.generation, internalPart(mesh.parts[0]),
                         internalPart(mesh.parts[1]), internalPart(mesh.parts[2])};
}

}  // namespace

Toadstool::Toadstool(std::uint32_t seed, int generation, std::shared_ptr<const Grown> grown)
    : seed_(seed), generation_(generation), grown_(std::move(grown)) {}

std::array<float, 3> Toadstool::capColor() const noexcept {
    const Rgb& c = grown_->value.capColor;
    return {c.red, c.green, c.blue};
}

Toadstool grow(std::uint32_t seed, int generation) {
    if (generation < firstGeneration || generation > lastGeneration) {
        throw std::invalid_argument(
            "zelkrin::grow: the generation must be from 1 to 1000000, not " +
            std::to_string(generation));
    }
    return detail::Access::make(seed, generation, toadstoolOf(seed, generation));
}

Mesh buildMesh(const Toadstool& toadstool, double scale) {
    if (!isUsableScale(scale)) {
        throw std::invalid_argument(std::string("zelkrin::buildMesh: the scale must be from ") +
                                    scaleRange + ", not " + numberText(scale));
    }
    ToadstoolMesh mesh = modelFileMesh(detail::Access::grown(toadstool), toadstool.seed(),
                                       toadstool.generation(), scale);
    Mesh result{mesh.seed, mesh.generation, {}};
    for (MeshPart* part : {&mesh.cap, &mesh.spots, &mesh.stem}) {
        result.parts.push_back(publicPart(std::move(*part)));
    }
    return result;
}

std::string gltfBytes(const Mesh& mesh, bool binary) {
    return gltfFile(internalMesh(mesh), binary, generator);
}

std::string objText(const Mesh& mesh, const std::string& mtlName) {
    return objFile(internalMesh(mesh), mtlName, generator);
}

std::string mtlText(const Mesh& mesh) {
    return mtlFile(internalMesh(mesh), generator);
}

const char* version() noexcept {
    return ZELKRIN_VERSION;
}

}  // namespace zelkrin
