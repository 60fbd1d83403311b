/*
 * Appends a model to one byte buffer, chunk by chunk, each chunk opening with its 16-bit kind.
 * Nothing is revisited once written, so the chunks lie in the order of the calls. Meshes, textures
 * and materials are counted separately, and each add call for them returns the number by which
 * later chunks refer to the item.
 */
#include "service/payload/ModelWriter.h"

namespace orvex::service::payload {

using std::uint16_t;
using std::uint32_t;

namespace {

// The kinds after Mesh count on from 2 to 5 and are written out as they are, so inserting or
// reordering one changes the format.
enum class Chunk : std::int16_t { Mesh = 1, Entities, Material, Texture, Renderable };

constexpr uint16_t kTexturedLayout = 2;

}  // namespace

// The zeros below fill fields that no reader interprets.

ModelWriter::ModelWriter(const Placement& placement) : _placement(placement) {
    _out.putBytes("qsmx");
    _out.putZeros(12);
}

ModelWriter::Number ModelWriter::addMesh(const std::vector<TexturedVertex>& vertices,
                                         const std::vector<uint16_t>& indices) {
    _out.put<Chunk>(Chunk::Mesh);
    _out.putZeros(2);
    _out.put<uint16_t>(kTexturedLayout);
    _out.put<uint16_t>(sizeof(TexturedVertex));
    // Both sizes are in bytes, not items: three indices give 6.
    _out.putCount<uint32_t>(vertices.size() * sizeof(TexturedVertex));
    _out.putCount<uint32_t>(indices.size() * sizeof(uint16_t));
    _out.putZeros(48);
    _out.put<Placement>(_placement);
    _out.putAll(vertices);
    _out.putAll(indices);
    // Unlike a texture, a mesh does not store its number; the number follows from the order of the
    // addMesh calls alone.
    return ++_meshCount;
}

ModelWriter::Number ModelWriter::addTexture(std::string_view encodedImage) {
    _out.put<Chunk>(Chunk::Texture);
    _out.putZeros(10);
    _out.put<Number>(++_textureCount);
    _out.putCount<uint32_t>(encodedImage.size());
    _out.putBytes(encodedImage);
    return _textureCount;
}

ModelWriter::Number ModelWriter::addMaterial(const std::vector<Number>& textures) {
    _out.put<Chunk>(Chunk::Material);
    _out.putZeros(2);
    _out.put<uint16_t>(0);  // parameters
    _out.putCount<uint16_t>(textures.size());
    for (Number texture : textures) {
        _out.putZeros(2);
        _out.put<Number>(texture);
    }
    return ++_materialCount;
}

void ModelWriter::addEntities(Number mesh, const std::vector<Entity>& entities) {
    _out.put<Chunk>(Chunk::Entities);
    _out.put<Number>(mesh);
    _out.putZeros(2);
    // The field has 16 bits, so more than 65535 entities in one call throw std::length_error.
    _out.putCount<uint16_t>(entities.size());
    for (const Entity& entity : entities) {
        _out.put<Entity>(entity);
        _out.put<uint16_t>(0);  // bytes of entity data
    }
}

void ModelWriter::addRenderable(Number mesh, Number material, uint16_t indexOffset,
                                uint16_t indexCount, Primitive primitive) {
    _out.put<Chunk>(Chunk::Renderable);
    _out.put<Number>(mesh);
    _out.put<Number>(material);
    _out.put<Primitive>(primitive);
    _out.put<uint16_t>(indexOffset);
    _out.put<uint16_t>(indexCount);
}

}  // namespace orvex::service::payload
