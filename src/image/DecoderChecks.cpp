/*
 * Compares both sides of a bitmap with the size expected of it; a mismatch in either logs both
 * sizes and gives false, without touching the pixels.
 */
#include "image/DecoderChecks.h"

#include "common/Log.h"

namespace orvex::image {

bool bitmapHasSize(const ImageData& bitmap, std::uint32_t width, std::uint32_t height) {
    if (bitmap.getWidth() != width || bitmap.getHeight() != height) {
        common::log2Error(common::kCoreTag,
                          "an image of %u x %u does not match its bitmap of %u x %u", width, height,
                          bitmap.getWidth(), bitmap.getHeight());
        return false;
    }
    return true;
}

}  // namespace orvex::image
