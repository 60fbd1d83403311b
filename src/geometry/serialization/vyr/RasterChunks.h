#pragma once

#include "geometry/builder/RasterMeshDataBuilder.h"
#include "geometry/serialization/vyr/ChunkBase.h"

namespace orvex::geometry::serialization::vyr {

///     name, u8 stride, u16 vertex count, u16 index count, box, vertices, u16 indices, tags
///     u16 count; for each entity: range, box, tags
///     u16 count; for each renderable: u8 flag, range,
///         u8 count, (u8 key, 4 f32) parameters, u8 count, u8 texture ids
///     box: 3 f32 minimum, 3 f32 maximum
///     range: u16 index offset, u16 index count
class RasterMeshChunk final : public ChunkBase<builder::RasterMeshData> {
public:
    using ChunkBase::ChunkBase;
    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;
};

///     u8 id, u8 kind, 4 u8 options, u8 unused, u32 length, image file
///
/// It replaces an earlier texture of its id.
class TextureChunk final : public ChunkBase<builder::RasterMeshData> {
public:
    using ChunkBase::ChunkBase;
    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;
};

}  // namespace orvex::geometry::serialization::vyr
