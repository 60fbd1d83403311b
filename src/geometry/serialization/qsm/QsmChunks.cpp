/*
 * Reads the file header and the chunk bodies, each reader moving the shared `bytes` forward field
 * by field. As a body has no length, a reader must consume all of it, unused fields too, or the
 * next chunk id is read from the wrong place.
 */
#include "geometry/serialization/qsm/QsmChunks.h"

namespace orvex::geometry::serialization::qsm {
namespace {

/// Passes over `count` values that nothing interprets.
template <class T>
void skip(ByteArray& bytes, std::uint32_t count = 1) {
    // Widened first, so that the product cannot overflow 32 bits.
    takeBytes(bytes, std::uint64_t{count} * sizeof(T));
}

// Only its size counts, 8 bytes for each parameter skipped.
struct MaterialParameter {
    std::uint32_t type;
    float value;
};

EntityData readEntity(ByteArray& bytes) {
    EntityData entity;
    entity.indexOffset = bytes.readUint16();
    entity.indexCount = bytes.readUint16();
    entity.min = math::ToVector3(readRecord<math::Vector3f>(bytes));
    entity.max = math::ToVector3(readRecord<math::Vector3f>(bytes));
    // The data is copied, unlike the `Bytes` of the other records, so an entity does not depend on
    // the payload for it.
    if (const Bytes data = takeBytes(bytes, bytes.readUint16()); !data.empty()) {
        entity.data = ByteArray::CopyOf(data);
    }
    return entity;
}

}  // namespace

void FileHeader::fromByteArray(ByteArray& bytes) {
    magic = readRecord<decltype(magic)>(bytes);
    skip<std::uint32_t>(bytes, 3);
}

bool FileHeader::isModel() const {
    return magic == std::array{'q', 's', 'm', 'x'};
}

void MeshChunk::fromByteArray(ByteArray& bytes) {
    skip<std::uint16_t>(bytes);
    layoutCode = bytes.readUint16();
    stride = bytes.readUint16();
    // Both lengths are in bytes and precede the placement, so they are held until the two blocks
    // are reached.
    const std::uint32_t vertexLength = bytes.readUint32();
    const std::uint32_t indexLength = bytes.readUint32();
    skip<math::Vector3d>(bytes, 2);
    placement.fromByteArray(bytes);
    vertices = takeBytes(bytes, vertexLength);
    indices = takeBytes(bytes, indexLength);
}

void EntityChunk::fromByteArray(ByteArray& bytes) {
    meshNumber = bytes.readUint16();
    skip<std::uint16_t>(bytes);
    // The count is read once, as the loop starts; zero adds nothing.
    for (int left = bytes.readUint16(); left > 0; --left) {
        entities.push_back(readEntity(bytes));
    }
}

void MaterialChunk::fromByteArray(ByteArray& bytes) {
    skip<std::uint16_t>(bytes);
    // The count is read before the skip starts: 3 parameters pass over 24 bytes.
    skip<MaterialParameter>(bytes, bytes.readUint16());
    for (int left = bytes.readUint16(); left > 0; --left) {
        // Both lists grow together, so equal indices belong to one pair.
        material.firstValues.push_back(bytes.readInt16());
        material.textureNumbers.push_back(bytes.readInt16());
    }
}

void TextureChunk::fromByteArray(ByteArray& bytes) {
    skip<std::uint16_t>(bytes);
    skip<std::uint64_t>(bytes);
    id = bytes.readInt16();
    file = takeBytes(bytes, bytes.readUint32());
}

void RenderableChunk::fromByteArray(ByteArray& bytes) {
    meshNumber = bytes.readUint16();
    renderable.material = bytes.readUint16();
    renderable.mode = static_cast<PrimitiveMode>(bytes.readUint16());
    renderable.indexOffset = bytes.readUint16();
    renderable.indexCount = bytes.readUint16();
}

}  // namespace orvex::geometry::serialization::qsm
