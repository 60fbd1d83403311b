#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "math/algebra/Vector2.h"

namespace orvex::geometry::polygon::processing::detail {

/// Tells ear clipping when to give up on a polygon. Edges that cross can make it take cubic time,
/// and have no right answer to wait for. A polygon without any may take as long as it needs.
class WorkLimit {
public:
    WorkLimit() = default;

    /// The rings must lie within the points, and both must outlive this.
    WorkLimit(std::span<const math::Vector2f> points, std::span<const std::uint16_t> ringSizes)
        : _points(points), _ringSizes(ringSizes), _allowance(kStepsPerPoint * points.size()) {}

    /// A step is a look at one corner or edge.
    void spend(std::uint64_t steps = 1) { _steps += steps; }

    /// Once true, it stays so.
    bool isReached() { return _steps > _allowance && _isTangled(); }

private:
    /// Many times what a coastline or a lake with a few slips in it takes.
    static constexpr std::uint64_t kStepsPerPoint = 1024;

    /// Whether two edges cross or run along each other. Touching at a point does not count.
    bool _isTangled();

    std::span<const math::Vector2f> _points;
    std::span<const std::uint16_t> _ringSizes;
    std::uint64_t _allowance = 0;
    std::uint64_t _steps = 0;
    std::optional<bool> _tangled;  ///< Looked for only when the allowance is spent.
};

}  // namespace orvex::geometry::polygon::processing::detail
