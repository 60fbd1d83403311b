#pragma once

#include <cstdint>
#include <memory>

#include "image/ImageData.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::style {

/// A transparent white image to bake styles into.
std::shared_ptr<image::ImageData> makeClearImage(
    std::uint32_t width, std::uint32_t height,
    image::PixelFormat format = image::PixelFormat::RGBA);

/// `source` itself if it is RGBA, else a converted copy. A format that has no conversion gives a
/// transparent image.
std::shared_ptr<image::ImageData> toRgba(const std::shared_ptr<image::ImageData>& source);

/// The texture coordinates of the centre of the texel at (x, y).
math::Vector2f texelCenter(const image::ImageData& image, int x, int y);

/// The whole part of `value`, modulo 256: what a palette's channel keeps of a length.
std::uint8_t lowByte(double value);

}  // namespace orvex::geometry::style
