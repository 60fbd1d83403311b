/*
 * Gathers the stencil settings into one comparable value whose defaults leave the test off, let
 * every pixel pass and keep the stored stencil.
 */
#pragma once

#include <cstdint>

#include "graphics/GraphicsTypes.h"

namespace orvex::graphics::device {

/// The stencil test, the same for front and back faces.
struct StencilState {
    static constexpr std::uint32_t kAllBits = 0xFFFFFFFF;

    bool enabled = false;
    std::uint32_t writeMask = kAllBits;
    CompareMode compare = CompareMode::Always;
    std::int32_t reference = 0;
    std::uint32_t readMask = kAllBits;
    StencilOperation stencilFail = StencilOperation::Keep;
    StencilOperation depthFail = StencilOperation::Keep;
    StencilOperation depthPass = StencilOperation::Keep;

    // Disabled states still differ if any other member does.
    bool operator==(const StencilState&) const = default;
};

}  // namespace orvex::graphics::device
