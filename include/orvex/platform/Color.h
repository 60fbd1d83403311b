#pragma once

#include <cstdint>

namespace orvex::platform {

/// An sRGB colour, not premultiplied. Each channel runs from 0 to 1. The default is opaque black.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const Color&) const = default;

    /// The colour written as 0xRRGGBB.
    static constexpr Color Hex(std::uint32_t rgb, double alpha = 1) {
        constexpr auto channel = [](std::uint32_t bits) { return (bits & 0xFF) / 255.0; };
        return {channel(rgb >> 16), channel(rgb >> 8), channel(rgb), alpha};
    }

    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace orvex::platform
