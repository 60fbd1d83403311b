#pragma once

#include <span>
#include <vector>

#include "math/algebra/Vector2.h"

namespace orvex::geometry::style {
class IStyle;
}

namespace orvex::geometry::line {

/// A measured point of a line.
template <typename T>
struct TesselatedPointT {
    math::algebra::Vector2T<T> position;
    /// The unit direction of the segment that arrives here; at the first point, of the one that
    /// leaves. A repeated point has none.
    math::algebra::Vector2T<T> direction{1, 1};
    /// From the line's start on map lines; the arriving segment's length on route lines.
    T distance = 0;
    T height = 0;
    T value = 0;
};

/// The form in which every line reaches the strokers. Instantiated for float.
template <typename T>
struct TesselatedLineT {
    /// Replaces the points of `line` with `input`, measured; its style and caps stay. Lengths are
    /// multiplied by `distanceScale`. Throws `std::out_of_range` for fewer than two points.
    static void MakeTesselatedLine(TesselatedLineT* line, double startDistance,
                                   double distanceScale, T value,
                                   std::span<const math::algebra::Vector2T<T>> input);

    std::vector<TesselatedPointT<T>> points;
    const style::IStyle* style = nullptr;  ///< Owned by its collection.
    bool startCap = false;
    bool endCap = false;
};

extern template struct TesselatedLineT<float>;

}  // namespace orvex::geometry::line
