/*
 * Stores the pieces of a route so that piece and style id share one index.
 */
#include "geometry/line/LineInfo.h"

namespace orvex::geometry::line {

void LineInfo::addLine(std::vector<math::Vector2d> points, std::uint8_t type) {
    if (points.size() < 2) {
        return;
    }
    _lines.push_back(std::move(points));
    _types.push_back(type);
}

}  // namespace orvex::geometry::line
