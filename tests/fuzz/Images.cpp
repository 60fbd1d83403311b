// PNG, JPEG and WebP, as every reader of images takes them: the header first, which refuses what is
// too large, then the bitmap in the image's own format, then in each other format that the decoder
// offers for it, and the 16-bit packing that tiles use.

#include <vector>

#include "Fuzz.h"
#include "content/Bitmaps.h"
#include "image/ImageDecoder.h"

namespace {

using orvex::base::container::ByteArray;
using orvex::image::ImageData;
using orvex::image::ImageFormat;
using orvex::image::PixelFormat;

/// Converting is the same for any size: larger images only slow the search down.
constexpr std::uint32_t kMostPixelsConverted = 256 * 256;

std::vector<PixelFormat> conversionsOf(ImageFormat format) {
    switch (format) {
        case ImageFormat::PNG:
            return {PixelFormat::Gray, PixelFormat::GrayAlpha, PixelFormat::RGB,
                    PixelFormat::RGBA, PixelFormat::RGBA5551,  PixelFormat::Alpha};
        case ImageFormat::JPEG:
            return {PixelFormat::Gray, PixelFormat::Alpha, PixelFormat::RGB};
        case ImageFormat::WEBP:
            return {PixelFormat::RGB, PixelFormat::RGBA};
        case ImageFormat::None:
            break;
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = ByteArray::CopyOf(orvex::fuzz::textOf(data, size));
    const auto header = orvex::content::readImageHeader(*bytes);
    if (!header) {
        return 0;
    }
    if (const auto bitmap = orvex::content::decodeBitmap(*bytes, *header)) {
        orvex::content::packBitmap(*bitmap);
    }
    if (std::uint64_t(header->width) * header->height > kMostPixelsConverted) {
        return 0;
    }
    for (const PixelFormat format : conversionsOf(header->imageFormat)) {
        ImageData bitmap(header->width, header->height, format);
        orvex::image::ImageDecoder::decode(&bitmap, *bytes, header->imageFormat,
                                           bytes->getAvailLength());
    }
    return 0;
}
