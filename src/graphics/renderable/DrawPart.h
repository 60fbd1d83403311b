#pragma once

#include <cstdint>

#include "math/algebra/Vector3.h"

namespace orvex::graphics::renderable {

/// A stretch of a renderable's range and a box round all that it draws, in the model's space. The
/// heights of the box are multiplied by the view's height scale, as those of solids are.
struct DrawPart {
    std::uint32_t indexOffset = 0;  ///< From the first index of the renderable's range.
    std::uint32_t indexCount = 0;
    math::Vector3f min;
    math::Vector3f max;
};

}  // namespace orvex::graphics::renderable
