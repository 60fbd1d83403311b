/*
 * Keeps both forms of the clear colour in step and turns the float stencil value into an integer.
 */
#include "graphics/effect/ClearBufferElements.h"

#include "math/Truncate.h"

namespace orvex::view {

void ClearBufferElements::setColor(const image::Color& newColor) {
    color = newColor;
    normalizedColor = newColor.getNRGBAColor();
}

std::uint32_t ClearBufferElements::getStencilValue() const {
    return math::truncateTo<std::uint32_t>(stencil);
}

}  // namespace orvex::view
