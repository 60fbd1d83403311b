#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/buffer/DFBuffer.h"
#include "geometry/builder/ClippingAllowance.h"
#include "geometry/serialization/SerializationFwd.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "scene/TileKey.h"

namespace orvex::geometry::serialization::vyr {
struct EntityData;
}

namespace orvex::geometry::builder {

/// Which ends of a line are true ends, and get the cap of its style. Any other value is `None`.
enum class CapEnds : std::uint16_t { None = 0, Start = 1, End = 2, Both = 3 };

template <typename T>
struct PolylineDataT {
    std::vector<math::algebra::Vector2T<T>> points;
    std::shared_ptr<style::IStyle> style;
    T lineValue = 0;  ///< Reaches the shader in every vertex.
    T scale = 1;      ///< Takes lengths from the units of the points to those of the distance.
    CapEnds capEnds = CapEnds::None;
    double startDistance = 0;  ///< Travelled before the first point, so that dashes run on.
};

/// Consecutive points of a polygon, counted through all its rings.
struct PointRun {
    std::uint16_t first = 0;
    std::uint16_t count = 0;
};

template <typename T>
struct PolygonDataT {
    std::vector<math::algebra::Vector2T<T>> points;  ///< The outer ring, then each hole.
    std::vector<std::uint16_t> ringSizes;
    /// What is stroked. A run is not closed, and one that passes the points is skipped.
    std::vector<PointRun> outlines;
    std::shared_ptr<style::IStyle> style;
    T scale = 1;
    std::map<std::string, std::string> properties;  ///< Any at all make the polygon pickable.
};

/// All the flat features of one tile, or of one of the host's shapes.
template <typename T>
struct VectorDataT {
    /// By the name of their style collection in `stylesSet`.
    std::map<std::string, buffer::DFBufferListT<T>> buffers;
    serialization::LabelTable labels;
    std::shared_ptr<style::IStylesSet> stylesSet;
    serialization::Layout vertexComponent = graphics::buffer::VertexComponentPreset::GetDFVertex();
    scene::TileKey tile;  ///< Zero for a shape.
    /// Whether each range comes in parts with boxes, so that a device can leave out the parts that
    /// lie outside the view. Only for ranges that the vector effect draws, whose pushes the parts
    /// know.
    bool inParts = false;
};

/// Turns lines and polygons into triangles for the distance-field effect, and packs them into
/// meshes. Any thread. Instantiated for float.
///
/// To draw all the casings of a collection below all its bodies:
///
///     DFBufferListT<float> bodies;
///     for (const auto& line : lines) {
///         FillPolyline(&data.buffers[name], &bodies, line);
///     }
///     data.buffers[name].append(std::move(bodies));
template <typename T>
class VectorDataBuilder {
public:
    using Buffers = buffer::DFBufferListT<T>;

    /// Appends the line's body to `bodyBuffers` and, if its style has a stroke, its casing to
    /// `strokeBuffers`, which is another list. False for fewer than two points or no style. The
    /// vertices of both are taken from `vertices`, if any, and past what it has left the line is
    /// left out.
    static bool FillPolyline(Buffers* strokeBuffers, Buffers* bodyBuffers,
                             const PolylineDataT<T>& data,
                             serialization::VertexBudget* vertices = nullptr);

    /// Appends the fill, then one buffer with all the outlines if there are any. False, with
    /// nothing appended, for a polygon that gives no triangle or has no style. Throws
    /// `std::out_of_range` when the ring sizes add up to more points than there are. The clipping
    /// is taken from `clipping`, a payload's, or from the polygon's own allowance when it is null.
    /// The area of its triangles is taken from `fills`, if any, and the vertices of its fill and
    /// outlines from `vertices`, if any; past what either has left the polygon is left out,
    /// outlines and all.
    static bool FillPolygon(Buffers* buffers, const PolygonDataT<T>& data,
                            polygon::processing::ClippingAllowance* clipping = nullptr,
                            serialization::FillBudget* fills = nullptr,
                            serialization::VertexBudget* vertices = nullptr);

    /// Merges each collection's buffers into meshes of at most 48000 indices; a buffer with more
    /// than that is left out. The result is a `VectorShapeData` that is not placed yet.
    static std::shared_ptr<serialization::IShapeData> BuildVectorData(VectorDataT<T>* data);
};

extern template class VectorDataBuilder<float>;

serialization::vyr::EntityData ToEntityData(const buffer::DFEntity& entity);

/// The first texel of `style` in its palette, as a vertex holds it.
std::array<std::int16_t, 2> getPaletteUv(const style::IStyle& style);

}  // namespace orvex::geometry::builder
