#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/command/ICommand.h"
#include "base/object/ObjectBase.h"
#include "geometry/serialization/Placement.h"
#include "scene/TileKey.h"

/// Tile geometry. A payload is little-endian, and its strings have a u16 length:
///
///     "VY", u8 unused, u8 `PayloadKind`, u8 unused, u8 `CoordinateType`, u16 chunk count
///     for each chunk: u16 `ChunkType`, u32 length, body
///
/// Coordinates count from the tile's centre, with y up. Bytes after the last chunk are ignored.
namespace orvex::geometry::serialization::vyr {

enum class PayloadKind : std::uint8_t { Vector = 10, VectorMesh = 20, RasterMesh = 30 };

enum class CoordinateType : std::uint8_t { Int8 = 1, Int16 = 2, Float32 = 5 };

enum class ChunkType : std::uint16_t {
    RasterHeader = 2001,
    Polyline = 2010,
    Polygon = 2040,
    Label = 2050,
    RasterMesh = 2100,
    Texture = 2110,
    ExtrudedPolygon = 2210,
    PolygonMesh = 2220,
};

/// What an import knows besides its bytes. It is gathered on the frame thread, which may change
/// the terrain and the styles while the import runs.
struct ChunkOption {
    Placement placement;
    scene::TileKey tile;
    /// The side of the tile in the units of the payload's points; 0 if it is not known.
    double tileSide = 0;
    std::string stylesSetName;
    std::shared_ptr<style::IStylesSet> stylesSet;
    std::shared_ptr<style::ILabelStylesSet> labelStylesSet;
    /// Only for the label builders, which are made for workers. Not owned.
    view::IRenderView* renderView = nullptr;
    /// The request that the import is for, if any. Once it is cancelled, no further feature is
    /// built, and what was built is thrown away with the rest.
    std::shared_ptr<const base::command::ICommand> command;

    bool isCancelled() const { return command && command->isCancelled(); }
};

/// Reads the body of one kind of chunk.
class ISerializationChunk : public base::object::IObject {
public:
    /// `bytes` holds the body and nothing else. Throws for a body that is cut short or malformed.
    virtual void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) = 0;
};

/// A chunk that adds what it reads to `Data`, the record of its group. A chunk of a payload; the
/// chunks that culling and picking test are `physics::chunk::ChunkBase`
/// (`physics/chunk/ChunkBase.h`).
template <class Data>
class ChunkBase : public base::object::ObjectBase<ISerializationChunk> {
public:
    ChunkBase(const ChunkOption& option, Data& data) : _option(option), _data(data) {}

protected:
    const ChunkOption& _option;
    Data& _data;
};

}  // namespace orvex::geometry::serialization::vyr
