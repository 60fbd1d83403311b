#include "graphics/effect/ClearBufferElements.h"

#include <limits>

namespace orvex::view {

void ClearBufferElements::setColor(const image::Color& newColor) {
    color = newColor;
    normalizedColor = newColor.getNRGBAColor();
}

std::uint32_t ClearBufferElements::getStencilValue() const {
    constexpr auto largest = std::numeric_limits<std::uint32_t>::max();
    if (stencil >= static_cast<float>(largest)) {
        return largest;
    }
    return stencil > 0.0f ? static_cast<std::uint32_t>(stencil) : 0;
}

}  // namespace orvex::view
