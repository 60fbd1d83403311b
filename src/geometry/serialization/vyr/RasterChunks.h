#pragma once

#include "geometry/builder/RasterMeshDataBuilder.h"
#include "geometry/serialization/vyr/ChunkBase.h"
#include "image/BitmapBudget.h"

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
/// It replaces an earlier texture of its id. Its image is taken from `budget`, which is the whole
/// payload's (`kPayloadImageBudget`), before it is decoded.
class TextureChunk final : public ChunkBase<builder::RasterMeshData> {
public:
    TextureChunk(const ChunkOption& option, builder::RasterMeshData& data,
                 image::BitmapBudget& budget)
        : ChunkBase(option, data), _budget(budget) {}

    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;

private:
    image::BitmapBudget& _budget;
};

}  // namespace orvex::geometry::serialization::vyr
