#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/payload/ByteWriter.h"
#include "service/payload/Records.h"

namespace orvex::service::payload {

enum class TileKind : std::uint8_t { Vector = 10, VectorMesh = 20, RasterMesh = 30 };
enum class Coordinates : std::uint8_t { Int8 = 1, Int16 = 2, Float32 = 5 };

struct Polyline {
    std::uint16_t style = 1;
    std::vector<Point> points;
    bool startCap = true;  ///< Off where the tile's edge cut the line.
    bool endCap = true;
    double startDistance = 0;  ///< World units travelled before the first point, for dashes.
};

/// Consecutive points of a polygon, counted through all of its rings.
struct Run {
    std::uint16_t first = 0;
    std::uint16_t count = 0;

    bool operator==(const Run&) const = default;
};

struct Polygon {
    std::uint16_t style = 1;
    /// The outer ring, counter-clockwise, then the holes. Each repeats its first point at its end.
    std::vector<std::vector<Point>> rings;
    std::vector<Run> outlines;  ///< What is stroked or, in an extrusion, gets walls.
    std::string zoneId;         ///< Makes the polygon a zone.
    std::string zoneDetails;    ///< The zone's details, joined by "|".
};

struct Extrusion {
    Polygon footprint;
    float baseHeight = 0;  ///< World units.
    float height = 0;
};

struct PolygonMesh {
    std::uint16_t style = 1;
    std::vector<Float3> vertices;
    std::vector<std::array<std::int8_t, 3>> normals;  ///< One for each vertex; 127 stands for 1.
    std::vector<std::uint16_t> indices;
    std::vector<Float3> edgeVertices;
    std::vector<std::uint16_t> edgeIndices;
};

struct TileLabel {
    std::uint16_t style = 1;
    std::uint16_t score = 0;
    std::vector<std::string> lines;
    std::vector<Point> points;  ///< One for a point label, more for a name along a line.
    std::string id;
    float rotation = 0;  ///< Degrees.
};

struct RasterMesh {
    struct Range {
        std::uint16_t indexOffset = 0;
        std::uint16_t indexCount = 0;
        std::vector<std::uint8_t> textures;
    };

    std::vector<TexturedVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<Entity> entities;
    std::vector<Range> ranges;
};

/// Writes one "VY" tile payload, a chunk for each call. A chunk's name is its style category.
/// Counts that the format cannot hold throw `std::length_error`.
class TileWriter {
public:
    /// A vector or vector-mesh tile.
    explicit TileWriter(TileKind kind, Coordinates coordinates = Coordinates::Int16);

    /// A raster-mesh tile, which carries its own place in the world.
    explicit TileWriter(const Placement& placement, Coordinates coordinates = Coordinates::Int16);

    void addPolylines(std::string_view name, const std::vector<Polyline>& lines);
    void addPolygons(std::string_view name, const std::vector<Polygon>& polygons);
    void addExtrusions(std::string_view name, const std::vector<Extrusion>& extrusions);
    void addMeshes(std::string_view name, const std::vector<PolygonMesh>& meshes);
    void addRasterMesh(std::string_view name, const RasterMesh& mesh);
    void addTexture(std::uint8_t id, std::string_view encodedImage);
    void addLabels(std::string_view name, const std::vector<TileLabel>& labels);
    /// The same, with the id type of the chunk, which labels without one of their own take.
    void addLabels(std::string_view name, const std::vector<TileLabel>& labels,
                   std::string_view idType);

    /// The payload, padded to the length below which a reader takes a tile for empty.
    std::string finish() const;

private:
    enum class ChunkType : std::uint16_t;

    void _addChunk(ChunkType type, const ByteWriter& body);
    void _putCoordinate(ByteWriter& out, double value) const;
    void _putPoints(ByteWriter& out, const std::vector<Point>& points) const;
    void _putVertices(ByteWriter& out, const std::vector<Float3>& vertices) const;
    void _putRings(ByteWriter& out, const Polygon& polygon) const;

    TileKind _kind;
    Coordinates _coordinates;
    std::size_t _chunkCount = 0;
    ByteWriter _chunks;
};

}  // namespace orvex::service::payload
