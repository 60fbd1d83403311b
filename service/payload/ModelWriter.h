#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/payload/ByteWriter.h"
#include "service/payload/Records.h"

namespace orvex::service::payload {

/// Writes one "qsmx" model. Meshes, textures and materials are numbered from 1 in the order of
/// their calls, and each call answers the number by which later ones refer to it.
class ModelWriter {
public:
    using Number = std::uint16_t;

    enum class Primitive : std::int16_t { Lines = 1, Triangles = 3 };
    static constexpr Number kNoMaterial = 0;

    explicit ModelWriter(const Placement& placement);

    Number addMesh(const std::vector<TexturedVertex>& vertices,
                   const std::vector<std::uint16_t>& indices);
    Number addTexture(std::string_view encodedImage);
    Number addMaterial(const std::vector<Number>& textures);
    void addEntities(Number mesh, const std::vector<Entity>& entities);
    void addRenderable(Number mesh, Number material, std::uint16_t indexOffset,
                       std::uint16_t indexCount, Primitive primitive = Primitive::Triangles);

    std::string finish() const { return _out.bytes(); }

private:
    Placement _placement;
    Number _meshCount = 0;
    Number _textureCount = 0;
    Number _materialCount = 0;
    ByteWriter _out;
};

}  // namespace orvex::service::payload
