#include "image/PngDecoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/compression/Zip.h"
#include "common/Log.h"
#include "image/DecoderChecks.h"
#include "image/Pixel.h"

namespace orvex::image {
namespace {

using common::kCoreTag;
using common::log2Error;
using Bytes = std::span<const std::uint8_t>;

/// Whether each chunk that libpng takes whole ends within `data`.
bool chunksFit(Bytes data) {
    if (const auto length = overlongPngChunk(data)) {
        log2Error(kCoreTag, "a png chunk of %u bytes runs past the end of its image", *length);
        return false;
    }
    return true;
}

/// The bytes of a PNG's filtered rows: each row's filter byte and its samples, in each of the
/// seven passes of an interlaced image that has any pixels.
std::uint64_t rowBytesOfPng(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                            bool interlaced) {
    const auto rows = [bitsPerPixel](std::uint64_t width, std::uint64_t height) {
        return width == 0 ? 0 : height * (1 + (width * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) {
        return rows(width, height);
    }
    struct Pass {
        std::uint32_t x, y, stepX, stepY;
    };
    constexpr Pass kPasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const auto count = [](std::uint32_t size, std::uint32_t first, std::uint32_t step) {
        return size > first ? (std::uint64_t{size} - first + step - 1) / step : 0;
    };
    std::uint64_t sum = 0;
    for (const Pass& pass : kPasses) {
        sum += rows(count(width, pass.x, pass.stepX), count(height, pass.y, pass.stepY));
    }
    return sum;
}

/// How many times its rows a PNG's image data may inflate to. libpng inflates and throws away
/// whatever follows the last row, so a picture of one pixel whose data went on for 256 MB of
/// zeros, 261 kB of deflated bytes, kept it busy for most of a second; encoders write nothing
/// there.
constexpr std::uint64_t kMostImageDataPerRowByte = 2;

/// Deflated data inflates to at most about this many times its size. Image data that could not
/// inflate past the limit of all other inflation even so is not inflated to be judged: that would
/// make every map tile slower to decode.
constexpr std::uint64_t kMostDeflateRatio = 1032;

std::uint32_t bigEndian32(Bytes bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

/// The data of the first run of image data chunks of a PNG, as libpng reads them, as far as the
/// bytes go.
std::vector<Bytes> imageDataOfPng(Bytes data) {
    constexpr std::size_t kSignatureLength = 8;
    constexpr std::size_t kHeadLength = 8;  // the length and the type
    constexpr std::size_t kChecksumLength = 4;
    std::vector<Bytes> pieces;
    for (std::size_t at = kSignatureLength; data.size() - at >= kHeadLength;) {
        const Bytes chunk = data.subspan(at);
        const std::uint32_t length = bigEndian32(chunk);
        const bool isData = std::string_view(reinterpret_cast<const char*>(&chunk[4]), 4) == "IDAT";
        if (!isData && !pieces.empty()) {
            break;
        }
        if (isData) {
            pieces.push_back(chunk.subspan(kHeadLength)
                                 .first(std::min<std::size_t>(length, chunk.size() - kHeadLength)));
        }
        at += std::min<std::uint64_t>(kHeadLength + std::uint64_t{length} + kChecksumLength,
                                      chunk.size());
    }
    return pieces;
}

/// How many bytes `pieces`, which are one deflated stream, inflate to, counted as far as just past
/// `most`. A stream that zlib refuses counts for what it gave before.
std::uint64_t inflatedBytes(std::span<const Bytes> pieces, std::uint64_t most) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return 0;
    }
    const std::unique_ptr<z_stream, int (*)(z_streamp)> inflater(&stream, inflateEnd);
    std::uint8_t discarded[16384];
    std::uint64_t inflated = 0;
    for (const Bytes piece : pieces) {
        stream.next_in = const_cast<std::uint8_t*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        while (stream.avail_in > 0) {
            stream.next_out = discarded;
            stream.avail_out = sizeof discarded;
            const int status = inflate(&stream, Z_NO_FLUSH);
            inflated += sizeof discarded - stream.avail_out;
            if (inflated > most || status != Z_OK) {
                return inflated;
            }
        }
    }
    return inflated;
}

/// Whether a refusal has an error of its own, or is named by the caller, who knows what the PNG is.
enum class Refusal : std::uint8_t { Logged, Quiet };

/// Whether a PNG's image data inflates to no more than `kMostImageDataPerRowByte` times its rows.
/// Data that zlib refuses is left to libpng, which refuses it too.
bool imageDataFits(Bytes data, Refusal refusal = Refusal::Logged) {
    constexpr std::size_t kHeaderOffset = 16;  // after the signature, the length and the type
    constexpr std::size_t kHeaderLength = 13;  // width, height, depth, colour type, three methods
    const std::vector<Bytes> pieces = imageDataOfPng(data);
    std::uint64_t deflated = 0;
    for (const Bytes piece : pieces) {
        deflated += piece.size();
    }
    if (data.size() < kHeaderOffset + kHeaderLength ||
        deflated * kMostDeflateRatio <= base::compression::Zip::kInflationLimit) {
        return true;
    }
    const Bytes header = data.subspan(kHeaderOffset, kHeaderLength);
    constexpr std::uint32_t kSamplesOfColorType[] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint8_t colorType = header[9];
    const std::uint32_t samples =
        colorType < std::size(kSamplesOfColorType) ? kSamplesOfColorType[colorType] : 4;
    const std::uint64_t most = kMostImageDataPerRowByte *
                               rowBytesOfPng(bigEndian32(header), bigEndian32(header.subspan(4)),
                                             header[8] * std::max(samples, 1u), header[12] != 0);

    if (inflatedBytes(pieces, most) > most) {
        if (refusal == Refusal::Logged) {
            log2Error(kCoreTag, "a png's image data inflates to more than %llu bytes",
                      static_cast<unsigned long long>(most));
        }
        return false;
    }
    return true;
}

/// The most that the compressed chunks before a PNG's image data, its texts and its colour
/// profile, may inflate to together: what libpng lets one of them take. libpng inflates each of
/// them whenever it reads the header, which a reader does more than once, so a file of 60 kB of
/// texts had it inflate 46 MB for each reading; an image needs none of them, and real ones hold a
/// few kilobytes.
constexpr std::uint64_t kMostInflatedMetadata = 8'000'000;

/// The deflated streams of the chunks before a PNG's first image data that libpng inflates as it
/// reads its header: each compressed text and colour profile, as far as the bytes go.
std::vector<Bytes> compressedMetadataOfPng(Bytes data) {
    constexpr std::size_t kSignatureLength = 8;
    constexpr std::size_t kHeadLength = 8;  // the length and the type
    constexpr std::size_t kChecksumLength = 4;
    const auto after = [](Bytes bytes, std::size_t at) {
        return at < bytes.size() ? bytes.subspan(at) : Bytes{};
    };
    // The position after the text that ends at the first zero from `at` on.
    const auto afterText = [](Bytes bytes, std::size_t at) {
        const auto end =
            std::find(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at, bytes.size())),
                      bytes.end(), std::uint8_t{0});
        return static_cast<std::size_t>(end - bytes.begin()) + 1;
    };
    std::vector<Bytes> streams;
    for (std::size_t at = kSignatureLength; at + kHeadLength <= data.size();) {
        const Bytes chunk = data.subspan(at);
        const std::uint32_t length = bigEndian32(chunk);
        const std::string_view type(reinterpret_cast<const char*>(&chunk[4]), 4);
        if (type == "IDAT") {
            break;
        }
        const Bytes body = chunk.subspan(kHeadLength)
                               .first(std::min<std::size_t>(length, chunk.size() - kHeadLength));
        // The name, then a byte of method; a text also has a flag, a language and a translation.
        if (type == "zTXt" || type == "iCCP") {
            streams.push_back(after(body, afterText(body, 0) + 1));
        } else if (const std::size_t flag = afterText(body, 0);
                   type == "iTXt" && flag < body.size() && body[flag] != 0) {
            streams.push_back(after(body, afterText(body, afterText(body, flag + 2))));
        }
        at += std::min<std::uint64_t>(kHeadLength + std::uint64_t{length} + kChecksumLength,
                                      chunk.size());
    }
    return streams;
}

/// Whether the compressed texts and profile of a PNG inflate to no more than
/// `kMostInflatedMetadata` together. Those that could not even so are not inflated to be judged.
bool metadataFits(Bytes data, Refusal refusal = Refusal::Logged) {
    const std::vector<Bytes> streams = compressedMetadataOfPng(data);
    std::uint64_t deflated = 0;
    for (const Bytes stream : streams) {
        deflated += stream.size();
    }
    if (deflated * kMostDeflateRatio <= kMostInflatedMetadata) {
        return true;
    }
    std::uint64_t inflated = 0;
    for (const Bytes stream : streams) {
        inflated += inflatedBytes({&stream, 1}, kMostInflatedMetadata - inflated);
        if (inflated > kMostInflatedMetadata) {
            if (refusal == Refusal::Logged) {
                log2Error(kCoreTag,
                          "a png's compressed texts and profile inflate to more than %llu bytes",
                          static_cast<unsigned long long>(kMostInflatedMetadata));
            }
            return false;
        }
    }
    return true;
}

class PngReader {
public:
    PngReader() { image.version = PNG_IMAGE_VERSION; }
    ~PngReader() { png_image_free(&image); }

    bool begin(Bytes data) {
        return chunksFit(data) && metadataFits(data) &&
               png_image_begin_read_from_memory(&image, data.data(), data.size()) != 0;
    }

    png_image image{};
};

PixelFormat pixelFormatOfPng(png_uint_32 format) {
    switch (format) {
        case PNG_FORMAT_GRAY:
            return PixelFormat::Gray;
        case PNG_FORMAT_GA:
            return PixelFormat::GrayAlpha;
        case PNG_FORMAT_RGB:
        case PNG_FORMAT_RGB_COLORMAP:
            return PixelFormat::RGB;
        case PNG_FORMAT_RGBA:
        case PNG_FORMAT_RGBA_COLORMAP:
            return PixelFormat::RGBA;
        default:
            log2Error(kCoreTag, "unsupport png pixel format: %d", static_cast<int>(format));
            return PixelFormat::None;
    }
}

std::optional<png_uint_32> pngOutputFor(PixelFormat format) {
    switch (format) {
        case PixelFormat::Gray:
        case PixelFormat::Alpha:
            return PNG_FORMAT_GRAY;
        case PixelFormat::GrayAlpha:
            return PNG_FORMAT_GA;
        case PixelFormat::RGB:
            return PNG_FORMAT_RGB;
        case PixelFormat::RGBA:
            return PNG_FORMAT_RGBA;
        case PixelFormat::RGBA5551:
            return PNG_FORMAT_LINEAR_Y;
        default:
            log2Error(kCoreTag, "png decoder: unsupported pixel format: %d",
                      static_cast<int>(format));
            return std::nullopt;
    }
}

/// Filtering mixes the colour of invisible pixels into their neighbours, so it must be a known one.
void whitenTransparentPixels(ImageData& bitmap) {
    constexpr Color kTransparentWhite{0xFFFFFF00};
    std::uint8_t* const end = bitmap.getBuffer() + bitmap.getLength();
    for (std::uint8_t* at = bitmap.getBuffer(); at != end; at += GetPixelSize(PixelFormat::RGBA)) {
        if (at[pixel::Alpha] == 0) {
            pixel::storeRGBA(at, kTransparentWhite);
        }
    }
}

}  // namespace

std::optional<ImageHeader> readPngHeader(Bytes data) {
    PngReader reader;
    if (!reader.begin(data)) {
        return std::nullopt;
    }
    const png_image& image = reader.image;
    return ImageHeader{image.width, image.height, pixelFormatOfPng(image.format), ImageFormat::PNG};
}

bool decodePng(ImageData& bitmap, Bytes data) {
    PngReader reader;
    png_image& image = reader.image;
    if (!reader.begin(data)) {
        log2Error(kCoreTag, "png_image_begin_read_from_memory error");
        return false;
    }
    const auto output = pngOutputFor(bitmap.getPixelFormat());
    if (!output || !bitmapHasSize(bitmap, image.width, image.height) || !imageDataFits(data)) {
        return false;
    }
    // The library drops an alpha channel by blending over whatever the buffer holds.
    if (image.format & ~*output & PNG_FORMAT_FLAG_ALPHA) {
        std::fill_n(bitmap.getBuffer(), bitmap.getLength(), std::uint8_t{0});
    }
    image.format = *output;
    const auto componentsPerRow = static_cast<png_int_32>(
        bitmap.getLineByteLength() / PNG_IMAGE_PIXEL_COMPONENT_SIZE(image.format));
    if (!png_image_finish_read(&image, nullptr, bitmap.getBuffer(), componentsPerRow, nullptr)) {
        log2Error(kCoreTag, "png_image_finish_read error");
        return false;
    }
    if (bitmap.getPixelFormat() == PixelFormat::RGBA) {
        whitenTransparentPixels(bitmap);
    }
    return true;
}

bool pngImageDataFits(std::span<const std::uint8_t> data) {
    return imageDataFits(data, Refusal::Quiet);
}

bool pngMetadataFits(std::span<const std::uint8_t> data) {
    return metadataFits(data, Refusal::Quiet);
}

std::optional<std::uint32_t> overlongPngChunk(std::span<const std::uint8_t> data,
                                              std::size_t walked) {
    constexpr std::size_t kSignatureLength = 8;
    constexpr std::size_t kHeadLength = 8;      // the length and the type
    constexpr std::size_t kChecksumLength = 4;  // after the data
    walked = std::min(walked, data.size());
    for (std::size_t at = kSignatureLength; at < walked && data.size() - at >= kHeadLength;) {
        const Bytes chunk = data.subspan(at);
        const std::uint32_t length = std::uint32_t{chunk[0]} << 24 | std::uint32_t{chunk[1]} << 16 |
                                     std::uint32_t{chunk[2]} << 8 | chunk[3];
        const std::string_view type(reinterpret_cast<const char*>(chunk.data()) + 4, 4);
        // The closing chunk claims nothing, and libpng skips what it holds in pieces: a file cut
        // inside its checksum has all of its pixels, and decodes as it always has.
        if (type == "IEND") {
            break;
        }
        const std::uint64_t framed = std::uint64_t{kHeadLength} + length + kChecksumLength;
        if (framed > chunk.size()) {
            if (type == "IDAT") {
                break;
            }
            return length;
        }
        at += framed;
    }
    return std::nullopt;
}

}  // namespace orvex::image
