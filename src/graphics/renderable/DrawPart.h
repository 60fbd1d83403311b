#pragma once

#include <cstdint>

#include "math/algebra/Vector3.h"

namespace orvex::graphics::renderable {

/// A stretch of a renderable's range and a box round all that it draws, in the model's space. The
/// heights of the box are multiplied by the view's height scale, as those of solids are.
///
/// The vertices of a line lie on its middle, and the vector effect pushes them out across the
/// ground by the line's width. `lineReach` is the most that any vertex of the part is pushed, in
/// the model units of one pixel times the effect's reach of a line (see `LineWidening`); zero where
/// no vertex is pushed, as in fills and solids, whose box holds all that they draw.
struct DrawPart {
    std::uint32_t indexOffset = 0;  ///< From the first index of the renderable's range.
    std::uint32_t indexCount = 0;
    math::Vector3f min;
    math::Vector3f max;
    float lineReach = 0;
};

}  // namespace orvex::graphics::renderable
