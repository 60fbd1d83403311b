#pragma once

#include <cstdint>
#include <memory>

#include "image/ImageData.h"

namespace orvex::test {

/// A pixel of an RGBA bitmap, as 0xRRGGBBAA.
inline std::uint32_t texelAt(const image::ImageData& image, int x, int y) {
    const std::uint8_t* pixel = image.getPixel(x, y);
    return image::Color(pixel[0], pixel[1], pixel[2], pixel[3]).getRGBAColor();
}

/// A bitmap of one colour.
inline std::shared_ptr<image::ImageData> solidImage(
    std::uint32_t width, std::uint32_t height, std::uint32_t rgba,
    image::PixelFormat format = image::PixelFormat::RGBA) {
    auto image = std::make_shared<image::ImageData>(width, height, format);
    image->fillColor(image::Color(rgba));
    return image;
}

}  // namespace orvex::test
