#pragma once

#include <cstdint>

namespace orvex::app::api::gui {

enum class Vertical : std::uint32_t {
    Top = 0,
    Center = 1,
    Bottom = 2,
};

enum class Horizontal : std::uint32_t {
    Left = 0,
    Center = 1,
    Right = 2,
};

/// Where a thing stands: in its parent's cell, or against the edges of the view. A panel treats an
/// unknown value as top or left.
struct LayoutInfo {
    Vertical vertical = Vertical::Top;
    Horizontal horizontal = Horizontal::Left;

    bool operator==(const LayoutInfo&) const = default;
};

}  // namespace orvex::app::api::gui
