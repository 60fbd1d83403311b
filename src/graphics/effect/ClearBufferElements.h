#pragma once

#include <cstdint>

#include "image/Color.h"
#include "math/algebra/Vector4.h"

namespace orvex::view {

/// What the buffers of a render target are cleared to.
struct ClearBufferElements {
    image::Color color{0xFFFFFFFFu};
    math::Vector4f normalizedColor{1.0f, 1.0f, 1.0f, 1.0f};  ///< The form that devices read.
    float depth = 1.0f;
    float stencil = 0.0f;

    /// Sets both forms of the colour.
    void setColor(const image::Color& newColor);

    /// The stencil value as a device takes it.
    std::uint32_t getStencilValue() const;
};

}  // namespace orvex::view
