/*
 * Reads textured meshes and their images from a payload into `RasterMeshData`, meshes listed by
 * name and textures keyed by id. Renderables keep only the ids of their textures, so nothing here
 * checks that an id has one. Each read moves the one cursor on, so the order of the statements is
 * the layout of the bytes.
 */
#include "geometry/serialization/vyr/RasterChunks.h"

#include <utility>

#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/Tags.h"

namespace orvex::geometry::serialization::vyr {
namespace {

builder::EntityData readEntity(ByteArray& bytes) {
    builder::EntityData entity;
    entity.indexOffset = bytes.readUint16();
    entity.indexCount = bytes.readUint16();
    entity.min = readRecord<math::Vector3f>(bytes);
    entity.max = readRecord<math::Vector3f>(bytes);
    // Nothing of the tags is kept, but the cursor must pass them to reach the next entity.
    skipTags(bytes);
    return entity;
}

builder::RenderableData readRenderable(ByteArray& bytes) {
    builder::RenderableData renderable;
    renderable.flag = bytes.readUint8();
    renderable.indexOffset = bytes.readUint16();
    renderable.indexCount = bytes.readUint16();
    // A key that comes twice keeps its last value.
    for (int left = bytes.readUint8(); left > 0; --left) {
        const std::uint8_t key = bytes.readUint8();
        renderable.parameters[key] = readRecord<math::Vector4f>(bytes);
    }
    // The count is read as an argument, before `takeBytes` runs, so the ids start right after it.
    const Bytes ids = takeBytes(bytes, bytes.readUint8());
    renderable.textureIds.assign(ids.begin(), ids.end());
    return renderable;
}

}  // namespace

void RasterMeshChunk::fromByteArray(ByteArray& bytes, const style::IStylesSet&) {
    std::string name;
    bytes.readUTF8(name);

    builder::MeshVertexData mesh;
    mesh.vertexStride = bytes.readUint8();
    const std::uint32_t vertexCount = bytes.readUint16();
    const std::uint32_t indexCount = bytes.readUint16();
    mesh.min = readRecord<math::Vector3f>(bytes);
    mesh.max = readRecord<math::Vector3f>(bytes);
    // At most 65535 * 255 = 16711425 bytes, which fits 32 bits.
    mesh.vertices = ByteArray::CopyOf(takeBytes(bytes, vertexCount * mesh.vertexStride));
    mesh.indices = ByteArray::CopyOf(takeBytes(bytes, indexCount * sizeof(std::uint16_t)));
    skipTags(bytes);

    for (int left = bytes.readUint16(); left > 0; --left) {
        mesh.entities.push_back(readEntity(bytes));
    }
    for (int left = bytes.readUint16(); left > 0; --left) {
        mesh.renderables.push_back(readRenderable(bytes));
    }
    // Added only once read whole, so a read that throws leaves no partial mesh.
    _data.meshes[name].push_back(std::move(mesh));
}

void TextureChunk::fromByteArray(ByteArray& bytes, const style::IStylesSet&) {
    TextureData& texture = _data.textures[bytes.readUint8()];
    texture.kind = bytes.readUint8();
    for (std::uint16_t& option : texture.options) {
        option = bytes.readUint8();
    }
    bytes.readUint8();  // Reserved.
    // Reset before the decode fills it, so that a repeated id does not hold on to the earlier
    // picture's room.
    texture.room = {};
    texture.image = decodeTextureImage(takeBytes(bytes, bytes.readUint32()), _budget,
                                       content::PictureKind::MeshTexture, &texture.room);
}

}  // namespace orvex::geometry::serialization::vyr
