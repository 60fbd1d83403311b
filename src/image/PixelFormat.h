#pragma once

#include <cstdint>

namespace orvex::image {

/// The layout of one pixel. The 16-bit formats are little-endian, with red in the highest bits.
enum class PixelFormat : std::uint32_t {
    None = 0,
    Gray = 1,
    GrayAlpha = 2,
    RGB = 3,
    RGBA = 4,
    RGB565 = 5,
    RGBA4444 = 6,
    RGBA5551 = 7,
    Alpha = 8,
    Depth24Stencil8 = 9,    ///< For render targets only.
    Depth32FStencil8 = 10,  ///< For render targets only.
};

/// The bytes of one pixel, or 0 for a format that a bitmap cannot have.
constexpr std::uint32_t GetPixelSize(PixelFormat format) {
    switch (format) {
        case PixelFormat::Gray:
        case PixelFormat::Alpha:
            return 1;
        case PixelFormat::GrayAlpha:
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGBA5551:
            return 2;
        case PixelFormat::RGB:
            return 3;
        case PixelFormat::RGBA:
            return 4;
        default:
            return 0;
    }
}

}  // namespace orvex::image
