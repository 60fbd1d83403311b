#pragma once

#include <memory>
#include <optional>

#include "base/container/ByteArray.h"
#include "image/ImageData.h"

namespace orvex::content {

/// A transparent 1 x 1 bitmap, to stand in for an image that could not be had.
std::shared_ptr<image::ImageData> makePlaceholderBitmap(image::PixelFormat format);

/// Describes the encoded image at the array's cursor; nothing if it cannot be decoded or is too
/// large (`image::kMaxBitmapSide`).
std::optional<image::ImageHeader> readImageHeader(const base::container::ByteArray& bytes);

/// Decodes the image that `header` describes; null when its data is damaged.
std::shared_ptr<image::ImageData> decodeBitmap(const base::container::ByteArray& bytes,
                                               const image::ImageHeader& header);

/// A copy with 16 bits a pixel: RGB becomes 5-6-5 and RGBA 4-4-4-4. Null for any other format.
std::shared_ptr<image::ImageData> packBitmap(const image::ImageData& bitmap);

}  // namespace orvex::content
