#pragma once

#include <cstdint>

#include "image/PixelFormat.h"

namespace orvex::image {

/// How an image is encoded.
enum class ImageFormat : std::int32_t { None = -1, JPEG = 2, PNG = 13, WEBP = 14 };

/// What an encoded image says of itself. The default, the empty header, stands for no image.
struct ImageHeader {
    bool operator==(const ImageHeader&) const = default;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelFormat pixelFormat = PixelFormat::None;
    ImageFormat imageFormat = ImageFormat::None;
};

}  // namespace orvex::image
