#include "graphics/renderable/DrawParts.h"

#include <algorithm>
#include <array>

namespace orvex::graphics::renderable {
namespace {

/// How far past the sides of the view a box must lie, as a share of the view's half size.
constexpr double kWidening = 1.01;

/// Fewer indices than this between two parts in view are drawn with them: a draw of its own costs
/// the driver about as much as a few hundred primitives.
constexpr std::uint32_t kShortestGap = 512;

/// A linear function of a point in the model's space, positive on the side of the view that it
/// cuts away.
struct Side {
    std::array<double, 4> weights{};

    /// Whether the function is positive on all of the box.
    bool holds(const math::Vector3f& min, const math::Vector3f& max) const {
        double least = weights[3];
        const std::array<double, 3> low{min.x, min.y, min.z};
        const std::array<double, 3> high{max.x, max.y, max.z};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            least += weights[axis] * (weights[axis] > 0 ? low[axis] : high[axis]);
        }
        return least > 0;
    }
};

/// Beyond a side, x > w, x < -w, y > w or y < -w in clip space, each with the widening.
std::array<Side, 4> sidesOf(const math::Matrix4f& mvp, float heightScale) {
    std::array<Side, 4> sides;
    for (std::size_t column = 0; column < 4; ++column) {
        const double scale = column == 2 ? heightScale : 1.0;
        const double x = mvp(0, static_cast<int>(column)) * scale;
        const double y = mvp(1, static_cast<int>(column)) * scale;
        const double w = mvp(3, static_cast<int>(column)) * scale * kWidening;
        sides[0].weights[column] = x - w;
        sides[1].weights[column] = -x - w;
        sides[2].weights[column] = y - w;
        sides[3].weights[column] = -y - w;
    }
    return sides;
}

}  // namespace

void ChoosePartsInView(std::span<const DrawPart> parts, const math::Matrix4f& modelViewProjection,
                       float heightScale, std::vector<IndexRange>& ranges) {
    ranges.clear();
    const std::array<Side, 4> sides = sidesOf(modelViewProjection, heightScale);
    std::uint32_t gap = 0;
    for (const DrawPart& part : parts) {
        const bool outside = std::ranges::any_of(
            sides, [&](const Side& side) { return side.holds(part.min, part.max); });
        if (outside) {
            gap += part.indexCount;
            continue;
        }
        if (!ranges.empty() && gap < kShortestGap) {
            ranges.back().count += gap + part.indexCount;
        } else {
            ranges.push_back({part.indexOffset, part.indexCount});
        }
        gap = 0;
    }
}

}  // namespace orvex::graphics::renderable
