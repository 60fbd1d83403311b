#include "content/Bitmaps.h"

#include <cstring>

#include "image/ImageDecoder.h"
#include "image/PixelFormatConverter.h"

namespace orvex::content {

using image::ImageData;
using image::PixelFormat;

std::shared_ptr<ImageData> makePlaceholderBitmap(PixelFormat format) {
    auto bitmap = std::make_shared<ImageData>(1, 1, format);
    std::memset(bitmap->getBuffer(), 0, bitmap->getLength());
    return bitmap;
}

std::optional<image::ImageHeader> readImageHeader(const base::container::ByteArray& bytes) {
    const auto header = image::ImageDecoder::decodeHeader(bytes, bytes.getAvailLength());
    if (header.imageFormat == image::ImageFormat::None || header.pixelFormat == PixelFormat::None) {
        return std::nullopt;
    }
    return header;
}

std::shared_ptr<ImageData> decodeBitmap(const base::container::ByteArray& bytes,
                                        const image::ImageHeader& header) {
    auto bitmap = std::make_shared<ImageData>(header);
    const bool decoded = image::ImageDecoder::decode(bitmap.get(), bytes, header.imageFormat,
                                                     bytes.getAvailLength());
    return decoded ? bitmap : nullptr;
}

std::shared_ptr<ImageData> packBitmap(const ImageData& bitmap) {
    std::shared_ptr<ImageData> packed;
    if (bitmap.getPixelFormat() == PixelFormat::RGB) {
        packed = std::make_shared<ImageData>(bitmap.getSize(), PixelFormat::RGB565);
        image::PixelFormatConverter::RGBtoRGB565(packed.get(), bitmap);
    } else if (bitmap.getPixelFormat() == PixelFormat::RGBA) {
        packed = std::make_shared<ImageData>(bitmap.getSize(), PixelFormat::RGBA4444);
        image::PixelFormatConverter::RGBAtoRGBA4444(packed.get(), bitmap);
    }
    return packed;
}

}  // namespace orvex::content
