#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/builder/ClippingAllowance.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::polygon::processing {

/// Cuts polygons with holes into triangles. Any thread may call it; each keeps its own scratch
/// storage, so a run of calls with one output vector soon stops allocating.
template <class T>
class TriangulatorT {
public:
    /// Replaces `indices` by triangles over `points`, counter-clockwise when y points up.
    ///
    /// `points` holds the outer ring and then the holes, each wound either way. The work is taken
    /// from `allowance`, the payload's, or from one of this polygon's own when it is null; a
    /// polygon that passes what it may take gives the triangles found so far. A coordinate that is
    /// not finite, or more points than 16 bits can address, gives none. Throws `std::out_of_range`
    /// when `ringSizes` adds up to more points than there are.
    static void ClipEars(std::vector<std::uint16_t>* indices,
                         std::span<const math::algebra::Vector2T<T>> points,
                         std::span<const std::uint16_t> ringSizes,
                         ClippingAllowance* allowance = nullptr);
};

}  // namespace orvex::geometry::polygon::processing
