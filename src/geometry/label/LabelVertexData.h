#pragma once

#include <array>
#include <cstdint>

#include "math/algebra/Vector2.h"

namespace orvex::geometry::label {

/// A vertex of the P4Cb4 layout, as the label shader reads it.
struct LabelVertexData {
    math::Vector2f position;  ///< In the viewport's pixels, y down.
    math::Vector2f uv;
    /// In memory order: whether the label may be dimmed, 255, 255, alpha.
    std::uint32_t color = 0xFFFFFFFF;
};

static_assert(sizeof(LabelVertexData) == 20);

using LabelQuad = std::array<LabelVertexData, 4>;

/// The side of a label atlas, in pixels. A larger image is not drawn.
inline constexpr std::uint32_t kAtlasSize = 1024;

}  // namespace orvex::geometry::label
