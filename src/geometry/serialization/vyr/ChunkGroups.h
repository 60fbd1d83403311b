#pragma once

#include <memory>
#include <utility>

#include "geometry/builder/ClippingAllowance.h"
#include "geometry/builder/RasterMeshDataBuilder.h"
#include "geometry/builder/VectorDataBuilder.h"
#include "geometry/builder/VectorMeshDataBuilder.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/ChunkBase.h"
#include "geometry/serialization/vyr/LabelChunk.h"
#include "image/LabelMemory.h"

namespace orvex::geometry::serialization::vyr {

/// Reads the chunks of one payload into a record, and has that built. There is a group for each
/// kind of payload. A chunk that does not belong to the kind is logged and passed over. The images
/// of all its chunks, textures and labels alike, take no more than `kPayloadImageBudget` together,
/// or the payload is refused. Its outlines, stroked or walled, name no more than `kMaxDrawOverlap`
/// times the points of the polygons read so far, their own polygon's included: one past it is left
/// out, with one error line for the payload. Its polygons and roofs share one `ClippingAllowance`.
/// Its fills cover its tile no more than `kMaxFillCover` times, each building by its roof and the
/// ground that its walls hide from the steepest camera: one past it is left out, outlines, walls
/// and all, with one error line for the payload; its lines cover it no more than `kMaxLineCover`
/// times, and one past it is left out, with one error line for the payload. Its lines, polygons and
/// walls make no more than `kMaxVerticesPerByte` vertices for each of its bytes: a feature past it
/// is left out, with one error line for the payload. Once the request is cancelled, the chunks and
/// features left are passed over.
class ChunkGroup {
public:
    explicit ChunkGroup(ChunkOption option) : _option(std::move(option)) {
        _fills.countWalls(_option.placement.scale.x > 0 ? 1 / _option.placement.scale.x : 0);
    }
    virtual ~ChunkGroup() = default;

    /// `bytes` is positioned at the chunk count. Call it once.
    std::shared_ptr<IShapeData> build(ByteArray& bytes);

protected:
    using Chunk = std::unique_ptr<ISerializationChunk>;

    /// Reads what precedes the ordinary chunks, and takes it off `chunkCount`. False ends the
    /// import with an empty result that is not placed.
    virtual bool _readHeader(ByteArray&, int* /*chunkCount*/) { return true; }

    /// Null for a type that the group does not know. Labels are known to all.
    virtual Chunk _createChunk(ChunkType type) = 0;

    virtual std::shared_ptr<IShapeData> _buildData() = 0;

    ChunkOption _option;
    image::BitmapBudget _images{kPayloadImageBudget};
    DrawBudget _outlines{"outlines", "points"};
    FillBudget _fills{_option.tileSide};
    FillBudget _lines{_option.tileSide, kMaxLineCover, "lines"};
    polygon::processing::ClippingAllowance _clipping{_option.command};
    VertexBudget _vertices{0};
    LabelAllowance _labels{kMaxPayloadLabelBytes, &image::LabelMemory::process()};
    LabelChunks _labelChunks{_images, _labels};

private:
    void _readChunks(ByteArray& bytes, int chunkCount);
};

template <class Stored>
class VectorChunkGroupT final : public ChunkGroup {
public:
    using ChunkGroup::ChunkGroup;

private:
    Chunk _createChunk(ChunkType type) override;
    std::shared_ptr<IShapeData> _buildData() override;

    builder::VectorDataT<float> _data;
};

template <class Stored>
class VectorMeshChunkGroupT final : public ChunkGroup {
public:
    using ChunkGroup::ChunkGroup;

private:
    Chunk _createChunk(ChunkType type) override;
    std::shared_ptr<IShapeData> _buildData() override;

    builder::VectorMeshDataT<float> _data;
};

/// Its first chunk is a header of 65 bytes, whatever length it declares: a `Placement`, which takes
/// the place of the tile's, and a u8 vertex format. That format, and not the payload's coordinate
/// type, says how positions are stored.
class RasterMeshChunkGroup final : public ChunkGroup {
public:
    using ChunkGroup::ChunkGroup;

private:
    bool _readHeader(ByteArray& bytes, int* chunkCount) override;
    Chunk _createChunk(ChunkType type) override;
    std::shared_ptr<IShapeData> _buildData() override;

    builder::RasterMeshData _data;
};

}  // namespace orvex::geometry::serialization::vyr
