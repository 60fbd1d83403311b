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

/// Fills `ranges` with the stretches of `parts` to draw under `modelViewProjection`, in order:
/// every part that may reach into the view, and the parts between two of them where a second draw
/// would cost the driver more than drawing those. A part is left out only when its box lies wholly
/// beyond one side of the view, widened a little so that a part that lies outside by less than a
/// pixel or two is drawn. `heightScale` multiplies the heights of the boxes.
void ChoosePartsInView(std::span<const DrawPart> parts, const math::Matrix4f& modelViewProjection,
                       float heightScale, std::vector<IndexRange>& ranges);

}  // namespace orvex::graphics::renderable
