/*
 * Serialises tile features into one binary payload. Each add call builds a chunk body in a writer
 * of its own and hands it to `_addChunk`, which appends it to the shared `_chunks` buffer, so
 * chunks stand in call order. `finish` then puts the header in front and pads the result. The
 * coordinate encoding chosen at construction governs polylines, polygons, extrusions and polygon
 * meshes, and labels in part; raster vertices go out as they are.
 */
#include "service/payload/TileWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvex::service::payload {

using std::uint16_t;
using std::uint32_t;
using std::uint8_t;

// These numbers are written into the payload at the head of each chunk, so changing one changes
// the format.
enum class TileWriter::ChunkType : uint16_t {
    RasterHeader = 2001,
    Polyline = 2010,
    Polygon = 2040,
    Label = 2050,
    RasterMesh = 2100,
    Texture = 2110,
    ExtrudedPolygon = 2210,
    PolygonMesh = 2220,
};

namespace {

constexpr std::size_t kShortestTile = 41;
constexpr uint8_t kTexturedVertexFormat = 2;
constexpr uint8_t kImageTexture = 1;

enum class TagKey : uint8_t { Type = 1, Id = 2, Rotation = 3, ZoneInfo = 5 };
enum class TagType : uint8_t { Float32 = 5, Text = 11 };

// The length counts bytes, not characters: a UTF-8 "é" counts as 2. It comes first because the
// text has no terminator.
void putText(ByteWriter& out, std::string_view text) {
    out.putCount<uint16_t>(text.size());
    out.putBytes(text);
}

// A tag list begins with its count, so a lone zero is a whole, empty list. It has to be written
// even when there is nothing to tell, or all that follows would shift by a byte.
void putNoTags(ByteWriter& out) {
    out.put<uint8_t>(0);
}

void putTag(ByteWriter& out, TagKey key, std::string_view text) {
    out.put<TagKey>(key);
    out.put<TagType>(TagType::Text);
    putText(out, text);
}

// The leading 3 must equal the number of tags put after it. Without a zone id the list is empty,
// and the details are dropped with it.
void putZoneTags(ByteWriter& out, const Polygon& polygon) {
    if (polygon.zoneId.empty()) {
        return putNoTags(out);
    }
    out.put<uint8_t>(3);
    putTag(out, TagKey::Type, "zone");
    putTag(out, TagKey::Id, polygon.zoneId);
    putTag(out, TagKey::ZoneInfo, polygon.zoneDetails);
}

// The rotation bypasses `putTag` because a float has a fixed size and so carries no length. The id
// is written even when it is empty.
void putLabelTags(ByteWriter& out, const TileLabel& label) {
    out.put<uint8_t>(2);
    putTag(out, TagKey::Id, label.id);
    out.put<TagKey>(TagKey::Rotation);
    out.put<TagType>(TagType::Float32);
    out.put<float>(label.rotation);
}

/// How the chunks of flat features begin.
ByteWriter beginFlatChunk(std::string_view name, std::size_t featureCount) {
    ByteWriter out;
    putText(out, name);
    out.put<uint8_t>(2);  // coordinates per point
    putNoTags(out);
    // The count precedes the features, so the caller must append exactly this many to the writer
    // it gets back.
    out.putCount<uint16_t>(featureCount);
    return out;
}

// Clamping comes before the cast because converting a double outside the integer's range is
// undefined. Halves round away from zero: as int8, -2.5 gives -3 and 200 gives 127.
template <typename Integer>
Integer nearest(double value) {
    using Limits = std::numeric_limits<Integer>;
    return static_cast<Integer>(
        std::clamp<double>(std::round(value), Limits::min(), Limits::max()));
}

void putBounds(ByteWriter& out, const std::vector<TexturedVertex>& vertices) {
    // The bounds start inverted, so that the first vertex replaces both. With no vertices they are
    // written as they start.
    constexpr float far = std::numeric_limits<float>::max();
    Float3 min{far, far, far};
    Float3 max{-far, -far, -far};
    for (const TexturedVertex& vertex : vertices) {
        // The bounds are in the vertices' own integer units, without the placement's scale; `w`
        // has no part in them.
        const Float3 position{float(vertex.x), float(vertex.y), float(vertex.z)};
        for (std::size_t axis = 0; axis < position.size(); ++axis) {
            min[axis] = std::min(min[axis], position[axis]);
            max[axis] = std::max(max[axis], position[axis]);
        }
    }
    out.put<Float3>(min);
    out.put<Float3>(max);
}

}  // namespace

TileWriter::TileWriter(TileKind kind, Coordinates coordinates)
    : _kind(kind), _coordinates(coordinates) {}

// Adding the header here puts it ahead of whatever chunks the caller adds, and it counts as a
// chunk itself.
TileWriter::TileWriter(const Placement& placement, Coordinates coordinates)
    : TileWriter(TileKind::RasterMesh, coordinates) {
    ByteWriter out;
    out.put<Placement>(placement);
    out.put<uint8_t>(kTexturedVertexFormat);
    _addChunk(ChunkType::RasterHeader, out);
}

void TileWriter::addPolylines(std::string_view name, const std::vector<Polyline>& lines) {
    ByteWriter out = beginFlatChunk(name, lines.size());
    for (const Polyline& line : lines) {
        out.put<uint16_t>(line.style);
        // Bit 0 is the start cap and bit 1 the end cap: both give 3, the end alone gives 2.
        out.put<uint8_t>((line.startCap ? 1 : 0) | (line.endCap ? 2 : 0));
        out.put<double>(line.startDistance);
        out.putCount<uint16_t>(line.points.size());
        _putPoints(out, line.points);
        putNoTags(out);
    }
    _addChunk(ChunkType::Polyline, out);
}

void TileWriter::addPolygons(std::string_view name, const std::vector<Polygon>& polygons) {
    ByteWriter out = beginFlatChunk(name, polygons.size());
    for (const Polygon& polygon : polygons) {
        out.put<uint16_t>(polygon.style);
        _putRings(out, polygon);
        putZoneTags(out, polygon);
    }
    _addChunk(ChunkType::Polygon, out);
}

// The style comes from the footprint, but its zone fields are not written. Heights stay floats
// under every coordinate encoding.
void TileWriter::addExtrusions(std::string_view name, const std::vector<Extrusion>& extrusions) {
    ByteWriter out = beginFlatChunk(name, extrusions.size());
    for (const Extrusion& extrusion : extrusions) {
        out.put<uint16_t>(extrusion.footprint.style);
        out.put<float>(extrusion.baseHeight);
        out.put<float>(extrusion.height);
        _putRings(out, extrusion.footprint);
        putNoTags(out);
    }
    _addChunk(ChunkType::ExtrudedPolygon, out);
}

void TileWriter::addMeshes(std::string_view name, const std::vector<PolygonMesh>& meshes) {
    constexpr std::size_t unusedVectors = 2 * sizeof(Float3);
    ByteWriter out;
    putText(out, name);
    out.put<uint8_t>(3);   // coordinates per vertex
    out.put<float>(1.0f);  // height scale
    out.putZeros(unusedVectors);
    putNoTags(out);
    out.putCount<uint16_t>(meshes.size());
    for (const PolygonMesh& mesh : meshes) {
        out.put<uint16_t>(mesh.style);
        out.putZeros(unusedVectors);
        // All four counts come before the first array. The normals have none of their own, so
        // there must be one for each vertex, or the indices and all after them would be misplaced.
        out.putCount<uint16_t>(mesh.vertices.size());
        out.putCount<uint16_t>(mesh.indices.size());
        out.putCount<uint16_t>(mesh.edgeVertices.size());
        out.putCount<uint16_t>(mesh.edgeIndices.size());
        _putVertices(out, mesh.vertices);
        out.putAll(mesh.normals);
        out.putAll(mesh.indices);
        _putVertices(out, mesh.edgeVertices);
        out.putAll(mesh.edgeIndices);
        putNoTags(out);
    }
    _addChunk(ChunkType::PolygonMesh, out);
}

void TileWriter::addRasterMesh(std::string_view name, const RasterMesh& mesh) {
    ByteWriter out;
    putText(out, name);
    // The size of one vertex in bytes, 12, so changing `TexturedVertex` changes the format.
    out.put<uint8_t>(sizeof(TexturedVertex));
    out.putCount<uint16_t>(mesh.vertices.size());
    out.putCount<uint16_t>(mesh.indices.size());
    putBounds(out, mesh.vertices);
    out.putAll(mesh.vertices);
    out.putAll(mesh.indices);
    putNoTags(out);
    out.putCount<uint16_t>(mesh.entities.size());
    for (const Entity& entity : mesh.entities) {
        out.put<Entity>(entity);
        putNoTags(out);
    }
    out.putCount<uint16_t>(mesh.ranges.size());
    for (const RasterMesh::Range& range : mesh.ranges) {
        out.putZeros(1);  // flag
        out.put<uint16_t>(range.indexOffset);
        out.put<uint16_t>(range.indexCount);
        out.put<uint8_t>(0);  // parameters
        out.putCount<uint8_t>(range.textures.size());
        out.putAll(range.textures);
    }
    _addChunk(ChunkType::RasterMesh, out);
}

void TileWriter::addTexture(uint8_t id, std::string_view encodedImage) {
    ByteWriter out;
    out.put<uint8_t>(id);
    out.put<uint8_t>(kImageTexture);
    out.putZeros(5);  // four options and a reserved byte
    // The length takes 32 bits, as an image may well exceed 65535 bytes. The image itself is
    // copied without being decoded.
    out.putCount<uint32_t>(encodedImage.size());
    out.putBytes(encodedImage);
    _addChunk(ChunkType::Texture, out);
}

void TileWriter::addLabels(std::string_view name, const std::vector<TileLabel>& labels) {
    addLabels(name, labels, {});
}

void TileWriter::addLabels(std::string_view name, const std::vector<TileLabel>& labels,
                           std::string_view idType) {
    // Only Int16 packs label points. Int8 and Float32 both fall to plain floats, and the flag byte
    // below records which form was used.
    const bool packed = _coordinates == Coordinates::Int16;
    ByteWriter out;
    putText(out, name);
    out.put<uint8_t>(2);  // coordinates per point
    out.put<uint8_t>(packed);
    if (idType.empty()) {
        putNoTags(out);
    } else {
        out.put<uint8_t>(1);
        putTag(out, TagKey::Type, idType);
    }
    out.putCount<uint16_t>(labels.size());
    for (const TileLabel& label : labels) {
        out.put<uint16_t>(label.style);
        out.put<uint16_t>(label.score);
        out.putCount<uint8_t>(label.lines.size());
        // The zeros for all lines come first, then the texts: two lines give two zero bytes
        // followed by two texts.
        out.putZeros(label.lines.size());  // every line has the style's first text format
        for (const std::string& line : label.lines) {
            putText(out, line);
        }
        out.putCount<uint16_t>(label.points.size());
        if (packed) {
            _putPoints(out, label.points);
        } else {
            for (const Point& point : label.points) {
                out.put<float>(static_cast<float>(point.x));
                out.put<float>(static_cast<float>(point.y));
            }
        }
        putLabelTags(out, label);
    }
    _addChunk(ChunkType::Label, out);
}

// Builds a new buffer and leaves `_chunks` alone, so it can be called repeatedly, with more chunks
// added in between. The chunk count is checked only here.
std::string TileWriter::finish() const {
    ByteWriter out;
    out.putBytes("VY");
    out.putZeros(1);
    out.put<TileKind>(_kind);
    out.putZeros(1);
    out.put<Coordinates>(_coordinates);
    out.putCount<uint16_t>(_chunkCount);
    out.putBytes(_chunks.bytes());
    // The `min` keeps the unsigned subtraction from wrapping round. A tile without chunks has 8
    // header bytes and gets 33 zeros; one of 100 bytes gets 41 - 41 = 0.
    out.putZeros(kShortestTile - std::min(kShortestTile, out.bytes().size()));
    return out.bytes();
}

// The body must be complete by now, since its length goes in front of it. That length leaves out
// the type and the length field itself.
void TileWriter::_addChunk(ChunkType type, const ByteWriter& body) {
    _chunks.put<ChunkType>(type);
    _chunks.putCount<uint32_t>(body.bytes().size());
    _chunks.putBytes(body.bytes());
    ++_chunkCount;
}

// 12.5 becomes 13 in both integer encodings and stays 12.5 as a float. Points beyond an integer's
// range are moved to its limit, not dropped.
void TileWriter::_putCoordinate(ByteWriter& out, double value) const {
    switch (_coordinates) {
        case Coordinates::Int8:
            return out.put<std::int8_t>(nearest<std::int8_t>(value));
        case Coordinates::Int16:
            return out.put<std::int16_t>(nearest<std::int16_t>(value));
        case Coordinates::Float32:
            return out.put<float>(static_cast<float>(value));
    }
}

void TileWriter::_putPoints(ByteWriter& out, const std::vector<Point>& points) const {
    for (const Point& point : points) {
        _putCoordinate(out, point.x);
        _putCoordinate(out, point.y);
    }
}

// Heights go through the same encoding as x and y, so integer encodings round and clamp them too.
void TileWriter::_putVertices(ByteWriter& out, const std::vector<Float3>& vertices) const {
    for (const Float3& vertex : vertices) {
        for (float coordinate : vertex) {
            _putCoordinate(out, coordinate);
        }
    }
}

// Ring sizes come first, then the outlines, then the points of all rings without a break. That is
// why a `Run` counts through the rings: after an outer ring of 5 points, the first hole starts at
// 5.
void TileWriter::_putRings(ByteWriter& out, const Polygon& polygon) const {
    out.putCount<uint8_t>(polygon.rings.size());
    for (const auto& ring : polygon.rings) {
        out.putCount<uint16_t>(ring.size());
    }
    out.putCount<uint8_t>(polygon.outlines.size());
    out.putAll(polygon.outlines);
    for (const auto& ring : polygon.rings) {
        _putPoints(out, ring);
    }
}

}  // namespace orvex::service::payload
