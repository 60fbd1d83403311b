#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/serialization/SearializationUtils.h"
#include "service/payload/ModelWriter.h"
#include "service/payload/TileWriter.h"

namespace orvex::test {

/// The bytes of a listing: pairs of hexadecimal digits and 'quoted text', with any spaces between.
std::string fromListing(std::string_view listing);

/// A tile chunk: its type, its length and `body`.
std::string tileChunk(std::uint16_t type, const std::string& body);

/// A tile payload of these chunks, which is not padded.
std::string tilePayload(int kind, int coordinateType, const std::vector<std::string>& chunks);

template <class T>
std::vector<T> elementsOf(const base::container::ByteArray& bytes) {
    std::vector<T> elements;
    geometry::serialization::PackedArray<T>(bytes.asBytes()).copyTo(&elements);
    return elements;
}

/// A closed, counter-clockwise ring.
std::vector<service::payload::Point> ringAround(double left, double bottom, double right,
                                                double top);

/// A polygon of `count` diamonds in a row, each 8 units wide and touching the next at a corner: one
/// ring of 4 `count` points, closed by its first, that meets itself at `count` - 1 points and never
/// crosses itself. Ear clipping takes time in the square of its points.
service::payload::Polygon touchingDiamonds(int count, std::uint16_t style = 1);

/// `count` roads of `points` points each, which zigzag 64 units up and down every 4 units along
/// the tile, one above the other; all of it times `scale`.
std::vector<service::payload::Polyline> zigzagRoads(int count, int points, std::uint16_t style = 1,
                                                    double scale = 1);

/// A PNG of 32 x 32 whose quarters are red and green above, blue and black below.
std::string makeQuarteredPng();

// Samples for a `ReadingView`, which use every kind of chunk.

/// A red square from (-80, 20) to (-20, 80) with a hole from (-60, 40) to (-40, 60), the zone "z1"
/// from (20, 20) to (80, 80), two cased roads that cross at (0, -50), a point label and a road
/// name.
std::string makeVectorSample(
    service::payload::Coordinates coordinates = service::payload::Coordinates::Int16);

/// A red block from (-60, -60) to (0, 0), 200 high, and a green triangle with a corner at (20, 20).
std::string makeBuildingSample(
    service::payload::Coordinates coordinates = service::payload::Coordinates::Int16);

/// Each is a square from (-50, -50) to (50, 50) that shows the quartered PNG, with one entity.
std::string makeRasterMeshSample(
    const service::payload::Placement& placement,
    service::payload::Coordinates coordinates = service::payload::Coordinates::Int16);
std::string makeModelSample(const service::payload::Placement& placement);

/// The same square, drawn once with each of `images`, encoded files, as a texture of its own.
std::string makeTexturedRasterMesh(
    const service::payload::Placement& placement, const std::vector<std::string>& images,
    service::payload::Coordinates coordinates = service::payload::Coordinates::Int16);
std::string makeTexturedModel(const service::payload::Placement& placement,
                              const std::vector<std::string>& images);

/// The corners and the indices of that square.
std::vector<service::payload::TexturedVertex> squareVertices();
std::vector<std::uint16_t> squareIndices();

}  // namespace orvex::test
