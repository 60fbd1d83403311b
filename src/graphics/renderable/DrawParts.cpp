#include "graphics/renderable/DrawParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/toolkit/AvxClones.h"

namespace orvex::graphics::renderable {
namespace {

/// How far past the sides of the view a box must lie, as a share of the view's half size.
constexpr double kWidening = 1.01;

/// The four sides of the view, a lane each, tested at once. Each is a linear function of a point in
/// the model's space, positive on the side of the view that it cuts away. A box lies beyond a side
/// where the side's function is positive at the box's corner where it is least: the function's
/// weight and then, axis by axis, the weight times the box's low end where the weight is positive
/// and its high end where it is not, summed in that order.
struct FourSides {
    using Lanes = double __attribute__((vector_size(32)));
    using Bits = std::int64_t __attribute__((vector_size(32)));

    Lanes weights[4];
    /// Per axis, all ones in the lanes whose weight is positive, which take the box's low end.
    Bits takesLow[3];

    /// Beyond a side, x > w, x < -w, y > w or y < -w in clip space, each with the widening.
    FourSides(const math::Matrix4f& mvp, float heightScale) {
        for (int column = 0; column < 4; ++column) {
            const double scale = column == 2 ? heightScale : 1.0;
            const double x = mvp(0, column) * scale;
            const double y = mvp(1, column) * scale;
            const double w = mvp(3, column) * scale * kWidening;
            const Lanes ends = {x, -x, y, -y};
            weights[column] = ends - w;
            if (column < 3) {
                takesLow[column] = weights[column] > 0;
            }
        }
    }

    [[gnu::always_inline]] static std::int64_t bitsOf(double value) {
        std::int64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    /// Adds to `least` the weights of `axis` times the end of the box that each lane takes.
    [[gnu::always_inline]] void add(Lanes& least, std::size_t axis, double low, double high) const {
        const Bits chosen = (takesLow[axis] & bitsOf(low)) | (~takesLow[axis] & bitsOf(high));
        Lanes ends;
        std::memcpy(&ends, &chosen, sizeof ends);
        least += weights[axis] * ends;
    }

    /// Whether the box, grown by `spread` across the ground, lies wholly beyond one of the sides.
    [[gnu::always_inline]] bool anyHolds(const math::Vector3f& min, const math::Vector3f& max,
                                         double spread) const {
        Lanes least = weights[3];
        add(least, 0, min.x - spread, max.x + spread);
        add(least, 1, min.y - spread, max.y + spread);
        add(least, 2, min.z, max.z);
        const Bits beyond = least > 0;
        return (beyond[0] | beyond[1] | beyond[2] | beyond[3]) != 0;
    }
};

}  // namespace

ORVEX_AVX_CLONES void ChoosePartsInView(std::span<const DrawPart> parts,
                                        const math::Matrix4f& modelViewProjection,
                                        float heightScale, std::vector<IndexRange>& ranges,
                                        double lineWidening, std::uint32_t shortestGap) {
    ranges.clear();
    const FourSides sides(modelViewProjection, heightScale);
    std::uint32_t gap = 0;
    for (const DrawPart& part : parts) {
        const double spread = part.lineReach > 0 ? part.lineReach * lineWidening : 0.0;
        const bool outside = std::isfinite(spread) && sides.anyHolds(part.min, part.max, spread);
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
