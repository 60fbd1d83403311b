#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/style/IStyle.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::line {

/// A stretch of a route that is drawn in one go.
struct PolylineData {
    /// Map units, in the order of the line.
    std::vector<math::Vector2d> points;
    /// One for each point.
    std::vector<float> heights;
    /// Owned by the route's style collection.
    const style::IStyle* style = nullptr;
    /// Of the body, in map units.
    float width = 0.0f;
};

/// The look of `style` at `level`; past the end of a per-level style's table, its last entry.
inline const style::StyleData& StyleDataAtLevel(const style::IStyle& style, std::int32_t level) {
    // A per-level style counts its levels in the first component of its size.
    const auto last = static_cast<std::int32_t>(style.getSize().x) - 1;
    return style.getData(std::max(0, std::min(level, last)));
}

}  // namespace orvex::geometry::line
