#pragma once

#include <orvex/platform/Image.h>

#include <cstdint>

namespace orvex::test {

/// A pixel as 0xRRGGBBAA, counted from the top left corner.
inline std::uint32_t pixelAt(const platform::Image& image, std::size_t x, std::size_t y) {
    constexpr std::size_t kSize = platform::Image::kBytesPerPixel;
    std::uint32_t rgba = 0;
    for (const auto channel : image.pixels().subspan((y * image.width() + x) * kSize, kSize)) {
        rgba = rgba << 8 | channel;
    }
    return rgba;
}

}  // namespace orvex::test
