/*
 * Decodes polylines, polygons, extruded polygons and ready-made meshes from a binary payload and
 * passes them one at a time to the builders that fill the draw buffers. Each `fromByteArray` reads
 * its header, finds the styles and the buffers by the collection's name, then reads and builds
 * feature after feature until the count is reached or the work is cancelled. Each read moves the
 * position in `bytes`, so the reads must keep the payload's order, and fields that are not used
 * are still consumed. The budgets are references shared with the caller, so what one feature takes
 * is gone for those after it.
 */
#include "geometry/serialization/vyr/GeometryChunks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/Tags.h"
#include "geometry/style/IStyle.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IStyles.h"

namespace orvex::geometry::serialization::vyr {
namespace {

using VectorBuilder = builder::VectorDataBuilder<float>;
using MeshBuilder = builder::VectorMeshDataBuilder<float>;
using PolygonData = builder::PolygonDataT<float>;

// Also the number of coordinates `readPoints` takes per point, so a flat point fills two `Stored`
// values.
constexpr std::uint8_t kFlatDimension = 2;
constexpr std::uint8_t kMaxDimension = 4;
constexpr std::size_t kUnusedVectorsSize = 2 * sizeof(math::Vector3f);
constexpr const char* kZoneType = "zone";

/// How the chunks of flat features begin.
struct FlatHeader {
    // Reads in the order name, dimension, tags, count. The dimension is checked before anything
    // else is read, as the point readers assume two coordinates.
    explicit FlatHeader(ByteArray& bytes) {
        bytes.readUTF8(name);
        if (bytes.readUint8() != kFlatDimension) {
            throw std::runtime_error("flat features must have two dimensions");
        }
        skipTags(bytes);
        featureCount = bytes.readUint16();
    }

    std::string name;
    int featureCount = 0;
};

// Replaces what `points` held, so a vector reused from the feature before keeps none of its
// points. Stored as `std::int16_t`, the pair -300, 40 becomes (-300.0f, 40.0f).
template <class Stored>
void readPoints(ByteArray& bytes, std::uint32_t count, std::vector<math::Vector2f>* points) {
    const PackedArray<std::array<Stored, kFlatDimension>> stored(bytes, count);
    points->resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto [x, y] = stored[i];
        (*points)[i] = math::Vector2f(x, y);
    }
}

/// The outlines that pass what the payload has left of `outlines` are dropped. Without any, all the
/// points are one outline if `isWalled`.
template <class Stored>
void readRings(ByteArray& bytes, DrawBudget& outlines, bool isWalled, PolygonData* polygon) {
    PackedArray<std::uint16_t>(bytes, bytes.readUint8()).copyTo(&polygon->ringSizes);
    std::uint32_t pointCount = 0;
    // Cannot overflow: at most 255 sizes of up to 65535 each add up to less than 17 million.
    for (const std::uint16_t size : polygon->ringSizes) {
        pointCount += size;
    }
    // Keeps the cast to 16 bits below lossless. Sizes of 65535 and 1 add up to 65536 and throw
    // before any point is read.
    if (pointCount > std::numeric_limits<std::uint16_t>::max()) {
        throw std::runtime_error("a polygon has more points than 16 bits can count");
    }
    PackedArray<builder::PointRun>(bytes, bytes.readUint8()).copyTo(&polygon->outlines);
    readPoints<Stored>(bytes, pointCount, &polygon->points);
    outlines.hold(pointCount);
    if (isWalled && polygon->outlines.empty()) {
        polygon->outlines.push_back({0, static_cast<std::uint16_t>(pointCount)});
    }
    // The predicate draws on the budget as it tests, so it runs after the fallback outline is
    // added, and that one is charged as well.
    std::erase_if(polygon->outlines,
                  [&](const builder::PointRun& run) { return !outlines.take(run.count); });
}

// Starts from a fresh tag, so nothing carries over from the feature before.
VectorTag readVectorTag(ByteArray& bytes) {
    VectorTag tag;
    tag.fromByteArray(bytes);
    return tag;
}

// Any type but the zone's gives an empty map, which also clears the properties left by the polygon
// before.
std::map<std::string, std::string> propertiesOf(const VectorTag& tag) {
    if (tag.type != kZoneType) {
        return {};
    }
    return {{kIdProperty, tag.id}, {kTypeProperty, tag.type}, {kZoneInfoProperty, tag.zoneInfo}};
}

/// How a chunk of polygon meshes stores a position.
struct PositionFormat {
    std::uint8_t dimension = 0;
    float heightScale = 1;
};

/// A dimension that has no meaning gives no positions.
template <class Stored>
void readPositions(ByteArray& bytes, std::uint32_t count, const PositionFormat& format,
                   std::vector<math::Vector4f>* positions) {
    const std::size_t dimension = format.dimension;
    // Without coordinates, vertices would take no bytes, so a count could claim vertices that the
    // payload does not hold. Zero vertices pass, and the check below returns before a loop whose
    // step would be zero.
    if (dimension == 0 && count > 0) {
        throw std::out_of_range("a mesh has vertices without coordinates");
    }
    // Read even for a dimension of 1 or above 4, so that the fields after the positions are still
    // found where they begin.
    const PackedArray<Stored> stored(bytes, count * dimension);
    positions->clear();
    if (dimension < kFlatDimension || dimension > kMaxDimension) {
        return;
    }
    // The third and fourth coordinates are both scaled, and are 0 where not stored. With dimension
    // 3 and height scale 0.5, the stored 10, 20, 8 become (10, 20, 4, 0).
    for (std::size_t first = 0; first < stored.size(); first += dimension) {
        const auto height = [&](std::size_t axis) {
            return axis < dimension ? stored[first + axis] * format.heightScale : 0.0f;
        };
        positions->emplace_back(stored[first], stored[first + 1], height(2), height(3));
    }
}

template <class Stored>
void readMesh(ByteArray& bytes, const PositionFormat& format,
              builder::PolygonMeshDataT<float>* mesh) {
    takeBytes(bytes, kUnusedVectorsSize);
    // All four counts come before the arrays they size. Normals have no count of their own: there
    // is one for each vertex, and none for edge vertices.
    const auto [vertexCount, indexCount, edgeVertexCount, edgeIndexCount] =
        readRecord<std::array<std::uint16_t, 4>>(bytes);
    readPositions<Stored>(bytes, vertexCount, format, &mesh->vertices);
    PackedArray<std::array<std::int8_t, 3>>(bytes, vertexCount).copyTo(&mesh->normals);
    PackedArray<std::uint16_t>(bytes, indexCount).copyTo(&mesh->indices);
    readPositions<Stored>(bytes, edgeVertexCount, format, &mesh->edgeVertices);
    PackedArray<std::uint16_t>(bytes, edgeIndexCount).copyTo(&mesh->edgeIndices);
    skipTags(bytes);
}

}  // namespace

template <class Stored>
void PolylineChunkT<Stored>::fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) {
    const FlatHeader header(bytes);
    const auto styles = stylesSet.getStyles(header.name);
    buffer::DFBufferListT<float>& buffers = _data.buffers[header.name];
    // Filled beside `buffers` and appended once after the loop, also when it is cancelled, so that
    // no body comes before a later line's casing.
    buffer::DFBufferListT<float> bodies;

    builder::PolylineDataT<float> line;
    line.scale = static_cast<float>(_option.placement.scale.x);
    for (int i = 0; i < header.featureCount && !_option.isCancelled(); ++i) {
        line.style = styles->getStyle(bytes.readUint16());
        line.capEnds = static_cast<builder::CapEnds>(bytes.readUint8());
        line.startDistance = bytes.readFloat64();
        readPoints<Stored>(bytes, bytes.readUint16(), &line.points);
        // The tags are read even for a line that is then left out, so that the next one starts at
        // its own style. A line of fewer than two points or without a style takes nothing from
        // `_lines`.
        line.lineValue = readVectorTag(bytes).value;
        // Judged before the line is stroked, which its cover does not need.
        if (line.points.size() >= 2 && line.style && _lines.take(_coverOf(line))) {
            VectorBuilder::FillPolyline(&buffers, &bodies, line, &_vertices);
        }
    }
    buffers.append(std::move(bodies));
}

// Needs `line.style` to be set, which the caller tests first in the same condition. Widths are
// scaled by `tileSide / kLineCoverResolution` to bring them to the units of the points.
template <class Stored>
double PolylineChunkT<Stored>::_coverOf(const builder::PolylineDataT<float>& line) const {
    const style::IStyle& style = *line.style;
    // Set first to the record that needs no level: if the lookup by level throws, the assignment
    // does not happen and this one stays.
    const style::StyleData* data = &style.getData();
    try {
        data = &style.getData(_option.tile.level);
    } catch (const std::out_of_range&) {
        // A style of no record for the level draws with its lowest.
    }
    const double body = std::max(0.0f, data->size);
    // The stroke adds its size on both sides of the body. With size 4 and stroke size 1 the body
    // is 4 and the casing 6, so a length of 100 gives 1000 before scaling; without a stroke the
    // casing counts 0.
    const double casing = style.hasStroke() ? body + 2.0 * std::max(0.0f, data->strokeSize) : 0;
    double length = 0;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        const math::Vector2f& a = line.points[i - 1];
        const math::Vector2f& b = line.points[i];
        length += std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    }
    return length * (body + casing) * _option.tileSide / kLineCoverResolution;
}

template <class Stored>
void PolygonChunkT<Stored>::fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) {
    const FlatHeader header(bytes);
    const auto styles = stylesSet.getStyles(header.name);
    buffer::DFBufferListT<float>& buffers = _data.buffers[header.name];

    PolygonData polygon;
    polygon.scale = static_cast<float>(_option.placement.scale.x);
    for (int i = 0; i < header.featureCount && !_budgets.clipping.isCancelled(); ++i) {
        polygon.style = styles->getStyle(bytes.readUint16());
        // Not walled: a polygon that lists no outlines gets none, and is filled without being
        // stroked.
        readRings<Stored>(bytes, _budgets.outlines, /*isWalled=*/false, &polygon);
        polygon.properties = propertiesOf(readVectorTag(bytes));
        VectorBuilder::FillPolygon(&buffers, polygon, &_budgets.clipping, &_budgets.fills,
                                   &_budgets.vertices);
    }
}

template <class Stored>
void ExtrudedPolygonChunkT<Stored>::fromByteArray(ByteArray& bytes,
                                                  const style::IStylesSet& stylesSet) {
    const FlatHeader header(bytes);
    const auto styles = stylesSet.getStyles(header.name);
    buffer::VectorMeshBufferListT<float>& buffers = _data.buffers[header.name];

    builder::ExtrudedPolygonDataT<float> polygon;
    for (int i = 0; i < header.featureCount && !_budgets.clipping.isCancelled(); ++i) {
        polygon.style = styles->getStyle(bytes.readUint16());
        polygon.baseHeight = bytes.readFloat32();
        polygon.height = bytes.readFloat32();
        // Walled: a building that lists no outlines still gets walls, around all its points.
        readRings<Stored>(bytes, _budgets.outlines, /*isWalled=*/true, &polygon);
        skipTags(bytes);
        MeshBuilder::FillExtrudedPolygon(&buffers, polygon, &_budgets.clipping, &_budgets.fills,
                                         &_budgets.vertices);
    }
}

template <class Stored>
void PolygonMeshChunkT<Stored>::fromByteArray(ByteArray& bytes,
                                              const style::IStylesSet& stylesSet) {
    std::string name;
    bytes.readUTF8(name);
    // Braced initializers are evaluated from left to right, so the dimension is read before the
    // height scale, as the payload has them.
    const PositionFormat format{.dimension = bytes.readUint8(), .heightScale = bytes.readFloat32()};
    takeBytes(bytes, kUnusedVectorsSize);
    skipTags(bytes);
    const int meshCount = bytes.readUint16();

    const auto styles = stylesSet.getStyles(name);
    buffer::VectorMeshBufferListT<float>& buffers = _data.buffers[name];
    builder::PolygonMeshDataT<float> mesh;
    for (int i = 0; i < meshCount && !_option.isCancelled(); ++i) {
        mesh.style = styles->getStyle(bytes.readUint16());
        readMesh<Stored>(bytes, format, &mesh);
        MeshBuilder::FillPolygonMesh(&buffers, mesh, &_fills);
    }
}

// The member templates are defined in this source file, so other sources can link only to the
// types instantiated here. A new coordinate type needs a line for each chunk that is to support
// it.
template class PolylineChunkT<std::int8_t>;
template class PolylineChunkT<std::int16_t>;
template class PolylineChunkT<float>;
template class PolygonChunkT<std::int8_t>;
template class PolygonChunkT<std::int16_t>;
template class PolygonChunkT<float>;
template class ExtrudedPolygonChunkT<std::int8_t>;
template class ExtrudedPolygonChunkT<std::int16_t>;
template class ExtrudedPolygonChunkT<float>;
template class PolygonMeshChunkT<std::int8_t>;
template class PolygonMeshChunkT<std::int16_t>;
template class PolygonMeshChunkT<float>;

}  // namespace orvex::geometry::serialization::vyr
