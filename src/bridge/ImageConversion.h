#pragma once

// From the host's images to the engine's bitmaps. Any thread.

#include <orvex/platform/Image.h>

#include <memory>

#include "image/PixelFormat.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::bridge {

using ImageDataPtr = std::shared_ptr<image::ImageData>;

/// Null for no image, or one that cannot be encoded or decoded. With `pack`, the result has 16 bits
/// a pixel. Where memory is too short to decode it, it throws `std::bad_alloc`, so that the caller
/// may tell that from a damaged image.
ImageDataPtr convertBitmapObjectToImageData(const platform::ImagePtr& image, bool pack);

/// Decodes PNG, JPEG or WebP bytes; null if they are damaged, or, with one error line, where
/// memory is too short. Grey with alpha comes out as RGBA. `pack` applies to the formats that can
/// be packed.
ImageDataPtr convertNSDataToImageData(platform::Image::Bytes encoded, bool pack);

/// True for RGB and RGBA. Throws `std::logic_error` for what is not the format of a bitmap.
bool GetPackablePixelFormat(image::PixelFormat format);

/// A copy with 16 bits a pixel, or the bitmap itself if it cannot be packed.
ImageDataPtr convertImageFormat(const ImageDataPtr& bitmap);

}  // namespace orvex::bridge
