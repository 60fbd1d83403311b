#pragma once

#include <cstdint>

#include "image/ImageData.h"

namespace orvex::image {

/// Whether `bitmap` is `width` x `height`, as every decoder needs the bitmap that it decodes into
/// to be; an error if not.
bool bitmapHasSize(const ImageData& bitmap, std::uint32_t width, std::uint32_t height);

}  // namespace orvex::image
