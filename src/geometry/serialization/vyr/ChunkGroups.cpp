/*
 * Reads the chunks of a tile payload into one record and hands it to the builder for that kind of
 * payload. `build` fixes the sequence: header, chunks, labels, budget reports, building,
 * placement. The derived groups decide which chunk types exist and how the record is built. Chunks
 * write straight into the group's record and draw on its budgets, so features in different chunks
 * compete for the same allowance.
 */
#include "geometry/serialization/vyr/ChunkGroups.h"

#include <stdexcept>

#include "common/Log.h"
#include "geometry/serialization/IShapeData.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/GeometryChunks.h"
#include "geometry/serialization/vyr/LabelChunk.h"
#include "geometry/serialization/vyr/RasterChunks.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/style/IStyleManager.h"
#include "graphics/buffer/VertexComponentPreset.h"

namespace orvex::geometry::serialization::vyr {
namespace {

using graphics::buffer::VertexComponentPreset;

constexpr std::uint8_t kPs4Ts2Format = 2;

// Returns a null that converts to `Chunk`, so a `default` case can log and return in one
// statement.
std::nullptr_t logUnsupportedChunk() {
    common::log2Error(common::kCoreTag, "Not supported");
    return nullptr;
}

}  // namespace

std::shared_ptr<IShapeData> ChunkGroup::build(ByteArray& bytes) {
    // The allowance depends on the payload's length, which is first known here. It must be set
    // before any chunk is read, because line, polygon and wall chunks draw on it.
    _vertices = VertexBudget(bytes.getLength());
    int chunkCount = bytes.readUint16();
    if (!_readHeader(bytes, &chunkCount)) {
        return _buildData();
    }
    _readChunks(bytes, chunkCount);
    // Waits until all chunks are read, and comes before the label figures are reported and the
    // record is built.
    _labelChunks.build(_option);
    _outlines.report("tile");
    _fills.report("tile");
    _lines.report("tile");
    _clipping.report("tile");
    _vertices.report("tile");
    _labels.report("tile");
    auto data = _buildData();
    // The cast gives null for a result of another type, which then goes without label figures.
    if (auto* tile = dynamic_cast<TileShapeData*>(data.get())) {
        tile->setLabelsAsked(_labels.asked());
        if (_labels.lackedRoom()) {
            tile->leaveOutLabels(_labels.leftOutForRoom(), _labels.lacked());
        }
    }
    // For a raster mesh, `_readHeader` has by now replaced the tile's placement with the payload's
    // own.
    _option.placement.applyTo(*data);
    if (auto* tile = dynamic_cast<TileShapeData*>(data.get())) {
        // The total includes the lines: fills of 1.5 and lines of 0.25 give a cover of 1.75 and a
        // line cover of 0.25.
        tile->cover = _fills.covered() + _lines.covered();
        tile->lineCover = _lines.covered();
    }
    return data;
}

void ChunkGroup::_readChunks(ByteArray& bytes, int chunkCount) {
    // Without usable styles the bodies are stepped over unread, and the record is still built.
    const bool hasStyles =
        _option.labelStylesSet && _option.stylesSet && _option.stylesSet->isValid();
    for (int i = 0; i < chunkCount && !_option.isCancelled(); ++i) {
        const auto type = static_cast<ChunkType>(bytes.readUint16());
        // Each body gets a cursor of its own, so it can neither shift nor overrun the next.
        ByteArray body = viewOf(takeBytes(bytes, bytes.readUint32()));
        // The body was taken off `bytes` above, so a null chunk is passed over by its declared
        // length.
        if (const Chunk chunk = _createChunk(type); chunk && hasStyles) {
            chunk->fromByteArray(body, *_option.stylesSet);
        }
    }
}

// `Stored` is the type of the payload's points. The record holds floats for each of them, so one
// builder serves all.
template <class Stored>
ChunkGroup::Chunk VectorChunkGroupT<Stored>::_createChunk(ChunkType type) {
    switch (type) {
        case ChunkType::Label:
            return std::make_unique<LabelChunk>(_option, _data.labels, _labelChunks);
        case ChunkType::Polygon:
            return std::make_unique<PolygonChunkT<Stored>>(
                _option, _data, PolygonBudgets{_outlines, _clipping, _fills, _vertices});
        case ChunkType::Polyline:
            return std::make_unique<PolylineChunkT<Stored>>(_option, _data, _lines, _vertices);
        default:
            common::log2Error(common::kCoreTag, "%s, vyr chunk error. L:%d, R:%d, C:%d",
                              _option.stylesSetName.c_str(), _option.tile.level, _option.tile.row,
                              _option.tile.column);
            return nullptr;
    }
}

template <class Stored>
std::shared_ptr<IShapeData> VectorChunkGroupT<Stored>::_buildData() {
    // The builder receives nothing but the record, so styles and tile must be in it first.
    _data.stylesSet = _option.stylesSet;
    _data.tile = _option.tile;
    _data.inParts = true;
    return builder::VectorDataBuilder<float>::BuildVectorData(&_data);
}

template <class Stored>
ChunkGroup::Chunk VectorMeshChunkGroupT<Stored>::_createChunk(ChunkType type) {
    switch (type) {
        case ChunkType::Label:
            return std::make_unique<LabelChunk>(_option, _data.labels, _labelChunks);
        case ChunkType::ExtrudedPolygon:
            return std::make_unique<ExtrudedPolygonChunkT<Stored>>(
                _option, _data, PolygonBudgets{_outlines, _clipping, _fills, _vertices});
        case ChunkType::PolygonMesh:
            return std::make_unique<PolygonMeshChunkT<Stored>>(_option, _data, _fills);
        default:
            return logUnsupportedChunk();
    }
}

template <class Stored>
std::shared_ptr<IShapeData> VectorMeshChunkGroupT<Stored>::_buildData() {
    _data.stylesSet = _option.stylesSet;
    _data.tile = _option.tile;
    return builder::VectorMeshDataBuilder<float>::BuildVectorMeshData(_data);
}

bool RasterMeshChunkGroup::_readHeader(ByteArray& bytes, int* chunkCount) {
    if (static_cast<ChunkType>(bytes.readUint16()) != ChunkType::RasterHeader) {
        return false;
    }
    // Checked before the count is lowered, so that it cannot fall to -1.
    if (*chunkCount == 0) {
        throw std::runtime_error("the chunk count leaves out the raster header");
    }
    // The header counts as a chunk: a payload that declares 3 leaves 2 for `_readChunks`.
    --*chunkCount;
    // Read to move the cursor on; the value is not used.
    bytes.readUint32();  // The declared length.
    _option.placement.fromByteArray(bytes);
    if (bytes.readUint8() == kPs4Ts2Format) {
        _data.vertexComponent = VertexComponentPreset::GetPs4Ts2Vertex();
    }
    // False without a vertex layout, which ends `build` before any mesh chunk is read.
    return _data.vertexComponent != nullptr;
}

ChunkGroup::Chunk RasterMeshChunkGroup::_createChunk(ChunkType type) {
    switch (type) {
        case ChunkType::Label:
            return std::make_unique<LabelChunk>(_option, _data.labels, _labelChunks);
        case ChunkType::RasterMesh:
            return std::make_unique<RasterMeshChunk>(_option, _data);
        case ChunkType::Texture:
            return std::make_unique<TextureChunk>(_option, _data, _images);
        default:
            return logUnsupportedChunk();
    }
}

std::shared_ptr<IShapeData> RasterMeshChunkGroup::_buildData() {
    // Unlike the vector groups, this one puts no style set in the record.
    _data.tile = _option.tile;
    return builder::RasterMeshDataBuilder::BuildRasterMeshData(_data);
}

// The template members are defined in this source file, so other sources can link only to the
// types listed here. A new coordinate type needs a line for each of the two groups.
template class VectorChunkGroupT<std::int8_t>;
template class VectorChunkGroupT<std::int16_t>;
template class VectorChunkGroupT<float>;
template class VectorMeshChunkGroupT<std::int8_t>;
template class VectorMeshChunkGroupT<std::int16_t>;
template class VectorMeshChunkGroupT<float>;

}  // namespace orvex::geometry::serialization::vyr
