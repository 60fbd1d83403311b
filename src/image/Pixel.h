#pragma once

#include <cstdint>
#include <cstring>

#include "image/Color.h"

/// Loads and stores of single pixels, for the code that walks bitmaps.
namespace orvex::image::pixel {

/// Where a channel lies in an `RGB` or `RGBA` pixel.
enum Channel { Red, Green, Blue, Alpha };

inline Color loadRGB(const std::uint8_t* pixel) {
    return {pixel[Red], pixel[Green], pixel[Blue], Color::kChannelMax};
}

inline Color loadRGBA(const std::uint8_t* pixel) {
    return {pixel[Red], pixel[Green], pixel[Blue], pixel[Alpha]};
}

inline std::uint16_t loadPacked(const std::uint8_t* pixel) {
    std::uint16_t packed;
    std::memcpy(&packed, pixel, sizeof packed);
    return packed;
}

inline void storeRGB(std::uint8_t* pixel, Color color) {
    pixel[Red] = color.getRed();
    pixel[Green] = color.getGreen();
    pixel[Blue] = color.getBlue();
}

inline void storeRGBA(std::uint8_t* pixel, Color color) {
    storeRGB(pixel, color);
    pixel[Alpha] = color.getAlpha();
}

inline void storePacked(std::uint8_t* pixel, std::uint16_t packed) {
    std::memcpy(pixel, &packed, sizeof packed);
}

}  // namespace orvex::image::pixel
