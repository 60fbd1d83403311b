#pragma once

#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/buffer/DFVertex.h"
#include "geometry/line/TesselatedLine.h"

namespace orvex::geometry::line::processing {

/// Strokes a line into triangles for the distance-field effect. Every point becomes a pair of
/// vertices that the shader pushes out to either side; corners get a round patch, and the ends of a
/// solid line the caps of its style. Stateless, so safe on any thread. Instantiated for float.
template <typename T>
class DfPolylineBufferingT {
public:
    using Vector2 = math::algebra::Vector2T<T>;

    /// Where the triangles go. One may serve many lines in a row. Indices have 16 bits: the caller
    /// keeps `vertices` within 65,536.
    struct Param {
        /// Between lines, the index that the next vertex will have.
        std::uint32_t baseIndex = 0;
        T bodyScale = 1;                        ///< Half of this for polygon outlines.
        T capScale = std::numbers::sqrt2_v<T>;  ///< `bodyScale` times the root of two.
        buffer::LineType lineType = buffer::LineType::Body;
        buffer::DashType dashType = buffer::DashType::Solid;  ///< Set from each line's style.
        Vector2 paletteUv{};                                  ///< Set from each line's style.
        std::vector<buffer::DFVertexT<T>>* vertices = nullptr;
        std::vector<std::uint16_t>* indices = nullptr;
    };

    /// Appends `line`, unless its style is invisible or it has fewer than two points.
    static void MakeVertices(Param* param, const TesselatedLineT<T>& line);

private:
    using Line = TesselatedLineT<T>;
    using Point = TesselatedPointT<T>;
    using CapType = buffer::CapType;

    // While a line is being stroked, `baseIndex` is the first vertex of the latest pair.

    static void _reserve(Param* param, const Line& line);
    static void _makeSolidLine(Param* param, const Line& line);
    static void _makeDashedLine(Param* param, const Line& line);
    static void _MakeStartVertex(Param* param, const Line& line);
    static void _makeEndVertex(Param* param, const Line& line);
    static void _MakeEndSquareCapVertex(Param* param, const Line& line);
    static void _MakeEndArrowCapVertex(Param* param, const Line& line, CapType arrowType);
    /// Extends the strip by a rounded half width, and ends it.
    static void _MakeJointCap(Param* param, const Point& point, const Vector2& direction);
    /// Starts a strip with two corners on the side `backwards` of the point.
    static void _MakeDashJointCap(Param* param, const Point& point, const Vector2& backwards);

    /// Starts a strip with a pair across `direction`.
    static void _FillVertices(Param* param, const Point& point, const Vector2& direction,
                              CapType capType);
    /// Continues the strip with such a pair.
    static void _FillVerticesAndIndices(Param* param, const Point& point, const Vector2& direction,
                                        CapType capType);
    /// Appends the pair that lies diagonally from the point: `towards` plus and minus `right`.
    static void _fillCorners(Param* param, const Point& point, const Vector2& towards,
                             const Vector2& right, T scale, CapType capType);
    static void _fillVertex(Param* param, const Point& point, const Vector2& extrusion, T scale,
                            buffer::YDir across, buffer::XDir along, CapType capType);
    /// Joins the latest pair to the one just appended.
    static void _joinPairs(Param* param);
    static void _endStrip(Param* param);
};

extern template class DfPolylineBufferingT<float>;

}  // namespace orvex::geometry::line::processing
