#include "image/ImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/compression/Zip.h"
#include "common/Log.h"
#include "image/Pixel.h"
#include "image/WebpPrefixGroups.h"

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

bool hasSize(const ImageData& bitmap, std::uint32_t width, std::uint32_t height) {
    if (bitmap.getWidth() != width || bitmap.getHeight() != height) {
        log2Error(kCoreTag, "an image of %u x %u does not match its bitmap of %u x %u", width,
                  height, bitmap.getWidth(), bitmap.getHeight());
        return false;
    }
    return true;
}

/// Passes on what an image claims, unless a side is longer than any that is decoded: nobody then
/// makes a bitmap for it.
void report(ImageHeader* header, const ImageHeader& claimed) {
    if (std::max(claimed.width, claimed.height) <= kMaxBitmapSide) {
        *header = claimed;
    } else {
        log2Error(kCoreTag, "an image of %u x %u is too large", claimed.width, claimed.height);
    }
}

ImageFormat recognise(std::string_view data) {
    constexpr std::size_t kShortestImage = 5;
    constexpr std::size_t kShortestWebp = 13;
    constexpr std::size_t kRiffFormOffset = 8;

    if (data.size() < kShortestImage) {
        return ImageFormat::None;
    }
    if (data.starts_with("\xFF\xD8") && data.ends_with("\xFF\xD9")) {
        return ImageFormat::JPEG;
    }
    if (data.starts_with("\x89PNG")) {
        return ImageFormat::PNG;
    }
    if (data.size() >= kShortestWebp && data.starts_with("RIFF") &&
        data.substr(kRiffFormOffset).starts_with("WEBP")) {
        return ImageFormat::WEBP;
    }
    return ImageFormat::None;
}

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

/// Whether a PNG's image data inflates to no more than `kMostImageDataPerRowByte` times its rows.
/// Data that zlib refuses is left to libpng, which refuses it too.
bool imageDataFits(Bytes data) {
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

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return true;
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
            if (inflated > most) {
                log2Error(kCoreTag, "a png's image data inflates to more than %llu bytes",
                          static_cast<unsigned long long>(most));
                return false;
            }
            if (status != Z_OK) {
                return true;
            }
        }
    }
    return true;
}

class PngReader {
public:
    PngReader() { image.version = PNG_IMAGE_VERSION; }
    ~PngReader() { png_image_free(&image); }

    bool begin(Bytes data) {
        return chunksFit(data) &&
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

bool decodePng(ImageData& bitmap, Bytes data) {
    PngReader reader;
    png_image& image = reader.image;
    if (!reader.begin(data)) {
        log2Error(kCoreTag, "png_image_begin_read_from_memory error");
        return false;
    }
    const auto output = pngOutputFor(bitmap.getPixelFormat());
    if (!output || !hasSize(bitmap, image.width, image.height) || !imageDataFits(data)) {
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

class JpegReader {
public:
    explicit JpegReader(Bytes data) : _data(data) {}

    bool readHeader() {
        int subsampling = 0;
        // A stream of tables alone succeeds without giving a size.
        return _handle &&
               tjDecompressHeader3(_handle.get(), _data.data(), _data.size(), &width, &height,
                                   &subsampling, &colorSpace) == 0 &&
               width > 0 && height > 0;
    }

    bool readPixels(ImageData& bitmap, TJPF output) {
        // A warning fails the image in the end anyway; stopping at once spares the rest of the
        // work.
        constexpr int kFlags = TJFLAG_FASTDCT | TJFLAG_STOPONWARNING;
        return tjDecompress2(_handle.get(), _data.data(), _data.size(), bitmap.getBuffer(), width,
                             static_cast<int>(bitmap.getLineByteLength()), height, output,
                             kFlags) == 0;
    }

    const char* error() const { return tjGetErrorStr2(_handle.get()); }

    int width = 0;
    int height = 0;
    int colorSpace = 0;

private:
    Bytes _data;
    std::unique_ptr<void, int (*)(tjhandle)> _handle{tjInitDecompress(), tjDestroy};
};

PixelFormat pixelFormatOfJpeg(int colorSpace) {
    switch (colorSpace) {
        case TJCS_RGB:
        case TJCS_YCbCr:
            return PixelFormat::RGB;
        case TJCS_GRAY:
            return PixelFormat::Gray;
        default:
            log2Error(kCoreTag, "unsupport jpeg color space %d", colorSpace);
            return PixelFormat::None;
    }
}

std::optional<TJPF> jpegOutputFor(PixelFormat format) {
    switch (format) {
        case PixelFormat::Gray:
        case PixelFormat::Alpha:
            return TJPF_GRAY;
        case PixelFormat::RGB:
            return TJPF_RGB;
        default:
            log2Error(kCoreTag, "unsupported jpeg pixel format: %d", static_cast<int>(format));
            return std::nullopt;
    }
}

/// What the markers of a JPEG say of its scans: how many there are, and how many times they pass
/// over the image, in the weights of the frame's components.
struct JpegScans {
    std::size_t count = 0;
    /// A component's weight is its share of the blocks, its horizontal times its vertical sampling.
    std::uint64_t scanned = 0;  // the weights of each scan's components, summed over the scans
    std::uint64_t frame = 0;    // the weights of the frame's components: one pass
};

namespace marker {
constexpr std::uint8_t kStuffed = 0x00;  // after a coded 0xFF, not a marker
constexpr std::uint8_t kTemporary = 0x01;
constexpr std::uint8_t kFill = 0xFF;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kLastRestart = 0xD7;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kFirstFrame = 0xC0;
constexpr std::uint8_t kLastFrame = 0xCF;
// Among the frame markers' codes, those of tables.
constexpr std::uint8_t kHuffmanTables = 0xC4;
constexpr std::uint8_t kReserved = 0xC8;
constexpr std::uint8_t kArithmeticTables = 0xCC;

bool standsAlone(std::uint8_t code) {
    return code == kTemporary || code == kStartOfImage ||
           (code >= kFirstRestart && code <= kLastRestart);
}

bool startsFrame(std::uint8_t code) {
    return code >= kFirstFrame && code <= kLastFrame && code != kHuffmanTables &&
           code != kReserved && code != kArithmeticTables;
}
}  // namespace marker

/// The components of a frame, by their ids, with their weights.
class JpegFrame {
public:
    /// Reads a frame header after its length: precision, height, width, then each component's id,
    /// sampling factors and table.
    explicit JpegFrame(Bytes header) {
        constexpr std::size_t kComponentsOffset = 6;
        constexpr std::size_t kComponentLength = 3;
        for (std::size_t at = kComponentsOffset; at + kComponentLength <= header.size();
             at += kComponentLength) {
            const std::uint8_t sampling = header[at + 1];
            _weights.push_back(
                {header[at], static_cast<std::uint32_t>(sampling >> 4) * (sampling & 0xFu)});
        }
    }

    std::uint64_t weight() const {
        std::uint64_t sum = 0;
        for (const auto& component : _weights) {
            sum += component.weight;
        }
        return sum;
    }

    /// The weight of the component `id`; libjpeg refuses a scan of a component that the frame
    /// lacks, and such a one counts as the heaviest all the same.
    std::uint32_t weightOf(std::uint8_t id) const {
        std::uint32_t heaviest = 1;
        for (const auto& component : _weights) {
            if (component.id == id) {
                return component.weight;
            }
            heaviest = std::max(heaviest, component.weight);
        }
        return heaviest;
    }

private:
    struct Weight {
        std::uint8_t id;
        std::uint32_t weight;
    };
    std::vector<Weight> _weights;
};

/// The first byte after the coded data of a scan that begins at `at`: the 0xFF of the first marker
/// that is not a restart.
std::size_t endOfCodedData(Bytes data, std::size_t at) {
    while (at < data.size()) {
        const void* fill = std::memchr(data.data() + at, marker::kFill, data.size() - at);
        if (!fill) {
            break;
        }
        at = static_cast<const std::uint8_t*>(fill) - data.data();
        if (at + 1 == data.size()) {
            break;
        }
        const std::uint8_t next = data[at + 1];
        if (next == marker::kStuffed ||
            (next >= marker::kFirstRestart && next <= marker::kLastRestart)) {
            at += 2;
        } else if (next == marker::kFill) {
            ++at;
        } else {
            return at;
        }
    }
    return data.size();
}

/// Walks the markers as libjpeg reads them, up to the end of the image: each segment by its
/// length (at least its two bytes of length), each scan's coded data up to the next marker that is
/// not a restart, and bytes between markers skipped.
JpegScans scansOfJpeg(Bytes data) {
    constexpr std::size_t kSignatureLength = 2;
    constexpr std::size_t kLengthLength = 2;
    JpegScans scans;
    std::optional<JpegFrame> frame;
    std::size_t at = kSignatureLength;
    while (true) {
        while (at < data.size() && data[at] != marker::kFill) {
            ++at;
        }
        while (at < data.size() && data[at] == marker::kFill) {
            ++at;
        }
        if (at == data.size()) {
            break;
        }
        const std::uint8_t code = data[at++];
        if (code == marker::kEndOfImage) {
            break;
        }
        if (code == marker::kStuffed || marker::standsAlone(code)) {
            continue;
        }
        if (data.size() - at < kLengthLength) {
            break;
        }
        // libjpeg reads on after the two bytes of a length that claims less than them.
        const std::size_t length =
            std::max(std::size_t{data[at]} << 8 | data[at + 1], kLengthLength);
        const Bytes segment =
            data.subspan(at + kLengthLength)
                .first(std::min(length - kLengthLength, data.size() - at - kLengthLength));
        at = std::min(at + length, data.size());
        if (marker::startsFrame(code) && !frame) {
            frame.emplace(segment);
            scans.frame = frame->weight();
        } else if (code == marker::kStartOfScan) {
            ++scans.count;
            // The number of components, then each one's id and tables.
            for (std::size_t component = 1;
                 component < segment.size() && component <= std::size_t{segment[0]} * 2;
                 component += 2) {
                scans.scanned += frame ? frame->weightOf(segment[component]) : 1;
            }
            at = endOfCodedData(data, at);
        }
    }
    return scans;
}

/// Whether the decoder passes over the image no more often than real encoders have it do.
bool scansFit(Bytes data) {
    const JpegScans scans = scansOfJpeg(data);
    if (scans.scanned > kMaxJpegPasses * std::max<std::uint64_t>(scans.frame, 1)) {
        log2Error(kCoreTag, "a jpeg of %zu scans passes over its image more than %u times",
                  scans.count, kMaxJpegPasses);
        return false;
    }
    return true;
}

bool decodeJpeg(ImageData& bitmap, Bytes data) {
    JpegReader reader(data);
    const auto succeeded = [&reader](bool success) {
        if (!success) {
            log2Error(kCoreTag, "%s", reader.error());
        }
        return success;
    };
    if (!succeeded(reader.readHeader())) {
        return false;
    }
    const auto output = jpegOutputFor(bitmap.getPixelFormat());
    return output && hasSize(bitmap, reader.width, reader.height) && scansFit(data) &&
           succeeded(reader.readPixels(bitmap, *output));
}

bool webpSucceeded(VP8StatusCode status) {
    if (status != VP8_STATUS_OK) {
        log2Error(kCoreTag, "webp error: %d", status);
    }
    return status == VP8_STATUS_OK;
}

/// Whether the lossless image of a WebP uses no more groups of prefix codes than may be decoded.
bool prefixGroupsFit(Bytes data) {
    const std::optional<std::uint32_t> groups = countWebpPrefixGroups(data);
    if (groups && *groups > kMaxWebpPrefixGroups) {
        log2Error(kCoreTag, "a webp's lossless image uses %u groups of prefix codes, more than %u",
                  *groups, kMaxWebpPrefixGroups);
        return false;
    }
    return true;
}

bool decodeWebp(ImageData& bitmap, Bytes data) {
    WebPDecoderConfig config;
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
    if (!hasSize(bitmap, config.input.width, config.input.height) || !prefixGroupsFit(data)) {
        return false;
    }
    config.output.colorspace = format == PixelFormat::RGB ? MODE_RGB : MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA = {.rgba = bitmap.getBuffer(),
                            .stride = static_cast<int>(bitmap.getLineByteLength()),
                            .size = bitmap.getLength()};
    return webpSucceeded(WebPDecode(data.data(), data.size(), &config));
}

}  // namespace

bool pngImageDataFits(std::span<const std::uint8_t> data) {
    return imageDataFits(data);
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
        default:
            log2Error(kCoreTag, "unsupport image format: %d", static_cast<int>(format));
            return false;
    }
}

void ImageDecoder::GetPngImageInfo(ImageHeader* header, const std::uint8_t* data,
                                   std::uint32_t count) {
    if (PngReader reader; reader.begin({data, count})) {
        const png_image& image = reader.image;
        report(header,
               {image.width, image.height, pixelFormatOfPng(image.format), ImageFormat::PNG});
    }
}

void ImageDecoder::GetJpegImageInfo(ImageHeader* header, const std::uint8_t* data,
                                    std::uint32_t count) {
    JpegReader reader({data, count});
    if (!reader.readHeader()) {
        log2Error(kCoreTag, "invalid jpeg header, %s", reader.error());
        return;
    }
    report(header,
           {static_cast<std::uint32_t>(reader.width), static_cast<std::uint32_t>(reader.height),
            pixelFormatOfJpeg(reader.colorSpace), ImageFormat::JPEG});
}

void ImageDecoder::GetWebpImageInfo(ImageHeader* header, const std::uint8_t* data,
                                    std::uint32_t count) {
    if (WebPBitstreamFeatures image; WebPGetFeatures(data, count, &image) == VP8_STATUS_OK) {
        report(header,
               {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                image.has_alpha ? PixelFormat::RGBA : PixelFormat::RGB, ImageFormat::WEBP});
    }
}

void CopyWebpDecBufferToBitmap(ImageData* bitmap, const WebPDecBuffer& buffer) {
    const WebPRGBABuffer& rows = buffer.u.RGBA;
    const auto rowCount = std::min<std::int64_t>(buffer.height, bitmap->getHeight());
    const auto rowSize = std::min<std::int64_t>(rows.stride, bitmap->getLineByteLength());
    for (std::int64_t y = 0; y < rowCount; ++y) {
        std::copy_n(rows.rgba + y * rows.stride, rowSize, bitmap->getPixel(0, y));
    }
}

}  // namespace orvex::image
