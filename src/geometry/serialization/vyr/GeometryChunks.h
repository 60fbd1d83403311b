#pragma once

#include "geometry/builder/ClippingAllowance.h"
#include "geometry/builder/VectorDataBuilder.h"
#include "geometry/builder/VectorMeshDataBuilder.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/vyr/ChunkBase.h"

// The chunks whose features are built into triangles. Each begins with the name of its style
// collection. `Stored` is the type of a coordinate in the payload: `std::int8_t`, `std::int16_t` or
// `float`. Integers are converted without scaling.

namespace orvex::geometry::serialization::vyr {

///     name, u8 dimension (2), tags, u16 count
///     for each line: u16 style, u8 `capEnds`, f64 start distance, u16 point count, points, tags
///
/// The casings of all the chunk's lines are drawn before the first of their bodies. A line whose
/// cover passes what `lines`, the payload's, has left, or whose vertices pass what `vertices`, the
/// payload's, has left, is left out.
template <class Stored>
class PolylineChunkT final : public ChunkBase<builder::VectorDataT<float>> {
public:
    PolylineChunkT(const ChunkOption& option, builder::VectorDataT<float>& data, FillBudget& lines,
                   VertexBudget& vertices)
        : ChunkBase(option, data), _lines(lines), _vertices(vertices) {}
    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;

private:
    /// What `line` covers where its tile is drawn `kLineCoverResolution` pixels a side, in square
    /// units of its points: its length times the widths of its casing and its body.
    double _coverOf(const builder::PolylineDataT<float>& line) const;

    FillBudget& _lines;
    VertexBudget& _vertices;
};

/// What the polygons and buildings of a payload draw on as they are read, each the payload's own.
struct PolygonBudgets {
    DrawBudget& outlines;
    polygon::processing::ClippingAllowance& clipping;
    FillBudget& fills;
    VertexBudget& vertices;
};

///     name, u8 dimension (2), tags, u16 count
///     for each polygon: u16 style, rings, tags
///     rings: u8 count, u16 sizes, u8 count, (u16 first point, u16 point count) outlines, points
///
/// A polygon whose type tag is "zone" can be picked. An outline that passes what `outlines`, the
/// payload's, has left is not stroked. The polygons are cut into triangles within `clipping`, the
/// payload's, and one whose triangles pass what `fills`, the payload's, has left, or whose fill
/// and outlines pass what `vertices` has left, is left out.
template <class Stored>
class PolygonChunkT final : public ChunkBase<builder::VectorDataT<float>> {
public:
    PolygonChunkT(const ChunkOption& option, builder::VectorDataT<float>& data,
                  const PolygonBudgets& budgets)
        : ChunkBase(option, data), _budgets(budgets) {}
    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;

private:
    PolygonBudgets _budgets;
};

///     name, u8 dimension (2), tags, u16 count
///     for each polygon: u16 style, f32 base height, f32 height, rings, tags
///
/// The outlines get the walls. Without any, all the points are one outline. An outline that passes
/// what `outlines`, the payload's, has left gets none. The roofs are cut within `clipping`, the
/// payload's; a building whose roof passes what `fills`, the payload's, has left, or whose roof,
/// walls and outline pass what `vertices` has left, is left out.
template <class Stored>
class ExtrudedPolygonChunkT final : public ChunkBase<builder::VectorMeshDataT<float>> {
public:
    ExtrudedPolygonChunkT(const ChunkOption& option, builder::VectorMeshDataT<float>& data,
                          const PolygonBudgets& budgets)
        : ChunkBase(option, data), _budgets(budgets) {}
    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;

private:
    PolygonBudgets _budgets;
};

///     name, u8 dimension (2 to 4), f32 height scale, 6 f32 unused, tags, u16 count
///     for each mesh: u16 style, 6 f32 unused,
///         u16 counts of the vertices, indices, edge vertices and edge indices,
///         vertices, 3 i8 normals, u16 indices, edge vertices, u16 edge indices, tags
///
/// A mesh whose triangles pass what `fills`, the payload's, has left is left out.
template <class Stored>
class PolygonMeshChunkT final : public ChunkBase<builder::VectorMeshDataT<float>> {
public:
    PolygonMeshChunkT(const ChunkOption& option, builder::VectorMeshDataT<float>& data,
                      FillBudget& fills)
        : ChunkBase(option, data), _fills(fills) {}
    void fromByteArray(ByteArray& bytes, const style::IStylesSet& stylesSet) override;

private:
    FillBudget& _fills;
};

}  // namespace orvex::geometry::serialization::vyr
