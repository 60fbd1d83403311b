/*
 * Finds out which format a block of bytes has and passes it to that format's reader or decoder.
 * Both entry points first check through `holds` that the array has `count` bytes left, since
 * everything after that works on a raw pointer and a length. `decodeHeader` recognises the format
 * by its signature, and `report` decides whether the size read is passed on; `decode` instead
 * takes the format from its caller.
 */
#include "image/ImageDecoder.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "common/Log.h"

namespace orvex::image {
namespace {

using base::container::ByteArray;
using common::kCoreTag;
using common::log2Error;
using Bytes = std::span<const std::uint8_t>;

bool holds(const ByteArray& bytes, std::uint32_t count) {
    if (count > bytes.getAvailLength()) {
        log2Error(kCoreTag, "an image of %u bytes overruns its data of %u", count,
                  bytes.getAvailLength());
        return false;
    }
    return true;
}

/// Passes on what an image claims, if its format's reader read it, unless a side is longer than
/// any that is decoded: nobody then makes a bitmap for it.
void report(ImageHeader* header, const std::optional<ImageHeader>& claimed) {
    if (!claimed) {
        return;
    }
    if (std::max(claimed->width, claimed->height) <= kMaxBitmapSide) {
        *header = *claimed;
    } else {
        log2Error(kCoreTag, "an image of %u x %u is too large", claimed->width, claimed->height);
    }
}

ImageFormat recognise(std::string_view data) {
    constexpr std::size_t kShortestImage = 5;
    constexpr std::size_t kShortestWebp = 13;
    constexpr std::size_t kRiffFormOffset = 8;

    if (data.size() < kShortestImage) {
        return ImageFormat::None;
    }
    // Needs the end marker in the last two of the `count` bytes as well, so a JPEG with bytes
    // after it is not recognised.
    if (data.starts_with("\xFF\xD8") && data.ends_with("\xFF\xD9")) {
        return ImageFormat::JPEG;
    }
    if (data.starts_with("\x89PNG")) {
        return ImageFormat::PNG;
    }
    // The length is tested first because `substr` throws when its offset lies beyond the end. The
    // form name follows the 4-byte tag and a 4-byte size.
    if (data.size() >= kShortestWebp && data.starts_with("RIFF") &&
        data.substr(kRiffFormOffset).starts_with("WEBP")) {
        return ImageFormat::WEBP;
    }
    return ImageFormat::None;
}

}  // namespace

ImageHeader ImageDecoder::decodeHeader(const ByteArray& bytes, std::uint32_t count) {
    ImageHeader header;
    if (!holds(bytes, count)) {
        return header;
    }
    const std::uint8_t* data = bytes.getConstBuffer();
    switch (recognise({reinterpret_cast<const char*>(data), count})) {
        case ImageFormat::JPEG:
            GetJpegImageInfo(&header, data, count);
            break;
        case ImageFormat::PNG:
            GetPngImageInfo(&header, data, count);
            break;
        case ImageFormat::WEBP:
            GetWebpImageInfo(&header, data, count);
            break;
        case ImageFormat::None:
            log2Error(kCoreTag, "unsupported image format.");
            break;
    }
    return header;
}

bool ImageDecoder::decode(ImageData* bitmap, const ByteArray& bytes, ImageFormat format,
                          std::uint32_t count) {
    if (!holds(bytes, count)) {
        return false;
    }
    const Bytes data(bytes.getConstBuffer(), count);
    switch (format) {
        case ImageFormat::JPEG:
            return decodeJpeg(*bitmap, data);
        case ImageFormat::PNG:
            return decodePng(*bitmap, data);
        case ImageFormat::WEBP:
            return decodeWebp(*bitmap, data);
        // `ImageFormat::None` ends here too, so a caller may pass on a format that was not
        // recognised.
        default:
            log2Error(kCoreTag, "unsupport image format: %d", static_cast<int>(format));
            return false;
    }
}

// This and the two below do not check `count` themselves: `data` must have that many readable
// bytes, which `decodeHeader` has established by then.
void ImageDecoder::GetPngImageInfo(ImageHeader* header, const std::uint8_t* data,
                                   std::uint32_t count) {
    report(header, readPngHeader({data, count}));
}

void ImageDecoder::GetJpegImageInfo(ImageHeader* header, const std::uint8_t* data,
                                    std::uint32_t count) {
    report(header, readJpegHeader({data, count}));
}

void ImageDecoder::GetWebpImageInfo(ImageHeader* header, const std::uint8_t* data,
                                    std::uint32_t count) {
    report(header, readWebpHeader({data, count}));
}

}  // namespace orvex::image
