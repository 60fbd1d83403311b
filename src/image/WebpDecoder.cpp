/*
 * Reads WebP headers and decodes WebP images through libwebp straight into a bitmap that the
 * caller has already sized. Decoding goes from cheap checks to costly ones: the header, the
 * bitmap's format and size, then the count of prefix code groups, and only then the pixels. A
 * separate helper copies rows that libwebp has decoded into a buffer of its own.
 */
#include "image/WebpDecoder.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "common/Log.h"
#include "image/DecoderChecks.h"
#include "image/WebpPrefixGroups.h"

namespace orvex::image {
namespace {

using common::kCoreTag;
using common::log2Error;
using Bytes = std::span<const std::uint8_t>;

bool webpSucceeded(VP8StatusCode status) {
    if (status != VP8_STATUS_OK) {
        log2Error(kCoreTag, "webp error: %d", status);
    }
    return status == VP8_STATUS_OK;
}

/// Whether the lossless image of a WebP uses no more groups of prefix codes than may be decoded.
bool prefixGroupsFit(Bytes data) {
    const std::optional<std::uint32_t> groups = countWebpPrefixGroups(data);
    // A missing count passes, as does one equal to the limit; such data is left for libwebp to
    // judge.
    if (groups && *groups > kMaxWebpPrefixGroups) {
        log2Error(kCoreTag, "a webp's lossless image uses %u groups of prefix codes, more than %u",
                  *groups, kMaxWebpPrefixGroups);
        return false;
    }
    return true;
}

}  // namespace

std::optional<ImageHeader> readWebpHeader(Bytes data) {
    WebPBitstreamFeatures image;
    // This skips `webpSucceeded`, so data that is not a WebP is turned down without an error in
    // the log.
    if (WebPGetFeatures(data.data(), data.size(), &image) != VP8_STATUS_OK) {
        return std::nullopt;
    }
    return ImageHeader{static_cast<std::uint32_t>(image.width),
                       static_cast<std::uint32_t>(image.height),
                       image.has_alpha ? PixelFormat::RGBA : PixelFormat::RGB, ImageFormat::WEBP};
}

bool decodeWebp(ImageData& bitmap, Bytes data) {
    WebPDecoderConfig config;
    // This has to come first: it resets the whole config, and would wipe the features and output
    // settings filled in below.
    if (!WebPInitDecoderConfig(&config)) {
        log2Error(kCoreTag, "# InitDecoderConfig Error! Library version mismatch\n");
        return false;
    }
    if (!webpSucceeded(WebPGetFeatures(data.data(), data.size(), &config.input))) {
        return false;
    }
    const PixelFormat format = bitmap.getPixelFormat();
    if (format != PixelFormat::RGB && format != PixelFormat::RGBA) {
        log2Error(kCoreTag, "webp error: unsupported pixel format: %d", static_cast<int>(format));
        return false;
    }
    if (!bitmapHasSize(bitmap, config.input.width, config.input.height) || !prefixGroupsFit(data)) {
        return false;
    }
    config.output.colorspace = format == PixelFormat::RGB ? MODE_RGB : MODE_RGBA;
    // libwebp writes into the bitmap's own memory, so there is no output buffer to free
    // afterwards. The stride and size tell it where rows start and where the memory ends. A decode
    // that fails midway may leave some rows written.
    config.output.is_external_memory = 1;
    config.output.u.RGBA = {.rgba = bitmap.getBuffer(),
                            .stride = static_cast<int>(bitmap.getLineByteLength()),
                            .size = bitmap.getLength()};
    return webpSucceeded(WebPDecode(data.data(), data.size(), &config));
}

void CopyWebpDecBufferToBitmap(ImageData* bitmap, const WebPDecBuffer& buffer) {
    const WebPRGBABuffer& rows = buffer.u.RGBA;
    const auto rowCount = std::min<std::int64_t>(buffer.height, bitmap->getHeight());
    // Bytes are copied as they are, so both sides must share a pixel layout. With a stride of 400
    // and a bitmap line of 304, 304 bytes are copied for each row.
    const auto rowSize = std::min<std::int64_t>(rows.stride, bitmap->getLineByteLength());
    for (std::int64_t y = 0; y < rowCount; ++y) {
        std::copy_n(rows.rgba + y * rows.stride, rowSize, bitmap->getPixel(0, y));
    }
}

}  // namespace orvex::image
