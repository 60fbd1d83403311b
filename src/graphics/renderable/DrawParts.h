#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/renderable/IRenderable.h"
#include "math/algebra/Matrix4.h"

namespace orvex::graphics::renderable {

/// A stretch of indices to draw, counted from the renderable's first index.
struct IndexRange {
    std::uint32_t offset = 0;
    std::uint32_t count = 0;

    bool operator==(const IndexRange&) const = default;
};

/// Fewer indices than this between two parts in view are drawn with them: a draw of its own costs
/// the driver about as much as a few hundred primitives.
inline constexpr std::uint32_t kShortestGap = 512;
/// The same between parts of lines, whose vertices each cost the driver more.
inline constexpr std::uint32_t kShortestLineGap = 128;

/// Fills `ranges` with the stretches of `parts` to draw under `modelViewProjection`, in order:
/// every part that may reach into the view, and the parts between two of them where a second draw
/// would cost the driver more than drawing those, those fewer than `shortestGap` indices. A part is
/// left out only when its box lies wholly beyond one side of the view, widened a little so that a
/// part that lies outside by less than a pixel or two is drawn. `heightScale` multiplies the
/// heights of the boxes. The box of a part whose lines are pushed out grows across the ground by
/// its `lineReach` times `lineWidening`; with a widening that is not finite, such a part is always
/// drawn.
void ChoosePartsInView(std::span<const DrawPart> parts, const math::Matrix4f& modelViewProjection,
                       float heightScale, std::vector<IndexRange>& ranges, double lineWidening = 0,
                       std::uint32_t shortestGap = kShortestGap);

/// What the vector effect reads of the view and the draw to push the vertices of a line out.
struct LineView {
    float metresPerPixel = 0;    ///< x of "u_view_info"
    float displayScale = 0;      ///< y of "u_view_info"
    float level = 0;             ///< x of "u_view_level", the whole level
    float keepsScreenWidth = 0;  ///< z of "u_palette_info"
    double modelScale = 0;       ///< The length of the model matrix's first column.
};

/// The most that the vector effect pushes a vertex whose `lineReach` is 1 away from the middle of
/// its line, in the model's units, given the widest line of the range at each level. Infinity
/// where the widths do not cover the level or the view gives no bound.
double LineWidening(std::span<const float> widestLines, const LineView& view);

}  // namespace orvex::graphics::renderable
