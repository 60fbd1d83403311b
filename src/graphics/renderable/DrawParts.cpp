#include "graphics/renderable/DrawParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvex::graphics::renderable {
namespace {

/// How far past the sides of the view a box must lie, as a share of the view's half size.
constexpr double kWidening = 1.01;

/// A linear function of a point in the model's space, positive on the side of the view that it
/// cuts away.
struct Side {
    std::array<double, 4> weights{};

    /// Whether the function is positive on all of the box, grown by `spread` across the ground.
    bool holds(const math::Vector3f& min, const math::Vector3f& max, double spread) const {
        double least = weights[3];
        const std::array<double, 3> low{min.x - spread, min.y - spread, min.z};
        const std::array<double, 3> high{max.x + spread, max.y + spread, max.z};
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
                       float heightScale, std::vector<IndexRange>& ranges, double lineWidening,
                       std::uint32_t shortestGap) {
    ranges.clear();
    const std::array<Side, 4> sides = sidesOf(modelViewProjection, heightScale);
    std::uint32_t gap = 0;
    for (const DrawPart& part : parts) {
        const double spread = part.lineReach > 0 ? part.lineReach * lineWidening : 0.0;
        const bool outside =
            std::isfinite(spread) && std::ranges::any_of(sides, [&](const Side& side) {
                return side.holds(part.min, part.max, spread);
            });
        if (outside) {
            gap += part.indexCount;
            continue;
        }
        if (!ranges.empty() && gap < shortestGap) {
            ranges.back().count += gap + part.indexCount;
        } else {
            ranges.push_back({part.indexOffset, part.indexCount});
        }
        gap = 0;
    }
}

double LineWidening(std::span<const float> widestLines, const LineView& view) {
    // The effect moves a pushed vertex by outwards * a_line.x / share * reach / pixels, where
    // outwards is a_normal / 16384 * metres per pixel / model scale, and the part's `lineReach`
    // bounds |a_normal| / 16384 * |a_line.x| / share. The rest is at most
    //     reach / pixels = max(seen / pixels, 0.5 / pixels) + 0.5 / pixels
    //                   <= max(halfWidth * (1 + 3 * keeps), 2) + 2,
    // since pixels lies within 0.25 and 4 (1 behind the camera), seen is halfWidth times
    // mix(pixels, 1, keeps), and halfWidth is at most half the width times share times the display
    // scale, with share at most 1. The width is a blend of the palette's texels at the level and
    // the next, which `widestLines` bounds. The move has no height, and the mvp is linear, so the
    // vertex lies in its part's box grown by this much across the ground.
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    const double level = std::max(view.level, 0.0f);
    const double metresPerModelUnit = view.modelScale;
    if (!(level < static_cast<double>(widestLines.size())) || level != std::floor(level) ||
        !(view.keepsScreenWidth >= 0 && view.keepsScreenWidth <= 1) ||
        !std::isfinite(view.metresPerPixel) || !std::isfinite(view.displayScale) ||
        !(metresPerModelUnit > 0) || !std::isfinite(metresPerModelUnit)) {
        return kUnbounded;
    }
    const double widest = widestLines[static_cast<std::size_t>(level)];
    if (!std::isfinite(widest)) {
        return kUnbounded;
    }
    // A texel's byte reaches the shader as a fraction of 255, and comes back a little off.
    constexpr double kRounding = 1.001;
    const double halfWidth = widest * 0.5 * kRounding * std::abs(view.displayScale);
    const double reachPerPixel = std::max(halfWidth * (1 + 3 * view.keepsScreenWidth), 2.0) + 2;
    return std::abs(view.metresPerPixel) / metresPerModelUnit * reachPerPixel * kRounding;
}

}  // namespace orvex::graphics::renderable
