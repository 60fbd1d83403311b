#include "bridge/ImageConversion.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "common/Log.h"
#include "content/Bitmaps.h"
#include "content/asset/AssetManager.h"
#include "image/PixelFormatConverter.h"

namespace orvex::bridge {

using common::kApiTag;
using common::log2Error;
using image::PixelFormat;

namespace {

/// The formats in which the engine takes a host's image, or null.
ImageDataPtr ToDrawableFormat(const ImageDataPtr& bitmap) {
    switch (bitmap->getPixelFormat()) {
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGBA5551:
            return nullptr;
        case PixelFormat::GrayAlpha: {
            auto rgba = std::make_shared<image::ImageData>(bitmap->getSize(), PixelFormat::RGBA);
            image::PixelFormatConverter::GrayAlphaToRGBA(rgba.get(), *bitmap);
            return rgba;
        }
        default:
            return bitmap;
    }
}

ImageDataPtr Decode(platform::Image::Bytes encoded) {
    if (encoded.size() > std::numeric_limits<std::uint32_t>::max()) {
        log2Error(kApiTag, "an image of %zu bytes is too large", encoded.size());
        return nullptr;
    }
    // A view of the host's bytes, which only the decoder reads: a copy would hold a large image's
    // encoding twice beside its pixels.
    const base::container::ByteArray bytes(const_cast<std::uint8_t*>(encoded.data()),
                                           static_cast<std::uint32_t>(encoded.size()),
                                           /*external=*/true);
    const auto header = content::readImageHeader(bytes);
    const auto bitmap = header ? content::decodeBitmap(bytes, *header) : nullptr;
    return bitmap ? ToDrawableFormat(bitmap) : nullptr;
}

/// Null for damaged bytes; `std::bad_alloc` where memory is too short.
ImageDataPtr DecodeOrThrow(platform::Image::Bytes encoded, bool pack) {
    const ImageDataPtr bitmap = Decode(encoded);
    const bool packs = bitmap && pack && GetPackablePixelFormat(bitmap->getPixelFormat());
    return packs ? convertImageFormat(bitmap) : bitmap;
}

}  // namespace

ImageDataPtr convertBitmapObjectToImageData(const platform::ImagePtr& image, bool pack) {
    if (!image) {
        return nullptr;
    }
    if (image->pngData().empty()) {
        log2Error(kApiTag, "Getting data from UIImage reference failed");
        return nullptr;
    }
    return DecodeOrThrow(image->pngData(), pack);
}

ImageDataPtr convertNSDataToImageData(platform::Image::Bytes encoded, bool pack) {
    if (encoded.empty()) {
        log2Error(kApiTag, "Data is nil");
        return nullptr;
    }
    // What memory is too short for is no image, as damaged bytes are, and never throws into the
    // host.
    try {
        return DecodeOrThrow(encoded, pack);
    } catch (const std::bad_alloc& error) {
        log2Error(kApiTag, "an image could not be converted: %s", error.what());
        return nullptr;
    }
}

bool GetPackablePixelFormat(PixelFormat format) {
    if (image::GetPixelSize(format) == 0) {
        throw std::logic_error("unsupported pixel format");
    }
    return content::asset::GetPackablePixelFormat(format);
}

ImageDataPtr convertImageFormat(const ImageDataPtr& bitmap) {
    const ImageDataPtr packed = bitmap ? content::packBitmap(*bitmap) : nullptr;
    return packed ? packed : bitmap;
}

}  // namespace orvex::bridge
