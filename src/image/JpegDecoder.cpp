#include "image/JpegDecoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/Log.h"
#include "image/DecoderChecks.h"

namespace orvex::image {
namespace {

using common::kCoreTag;
using common::log2Error;
using Bytes = std::span<const std::uint8_t>;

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
    /// The code of the frame's marker, 0 before one is read.
    std::uint8_t frameCode = 0;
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

/// The frames of the second half of the codes, from sequential to differential lossless, code
/// their data with arithmetic coding; those of the first half with Huffman codes.
constexpr std::uint8_t kFirstArithmeticFrame = 0xC9;

bool codesArithmetically(std::uint8_t frameCode) {
    return startsFrame(frameCode) && frameCode >= kFirstArithmeticFrame;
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
            scans.frameCode = code;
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

/// Whether the frame's data is Huffman-coded. With arithmetic coding a decision that the adapted
/// model expects costs a small fraction of a bit, so a few bytes may stand for billions of them
/// and nothing that the file holds bounds the work of its scans. Browsers do not decode such
/// files and map services do not send them.
bool isHuffmanCoded(const JpegScans& scans) {
    if (marker::codesArithmetically(scans.frameCode)) {
        log2Error(kCoreTag, "a jpeg coded with arithmetic coding is not decoded");
        return false;
    }
    return true;
}

/// Whether the decoder passes over the image no more often than real encoders have it do.
bool scansFit(const JpegScans& scans) {
    if (scans.scanned > kMaxJpegPasses * std::max<std::uint64_t>(scans.frame, 1)) {
        log2Error(kCoreTag, "a jpeg of %zu scans passes over its image more than %u times",
                  scans.count, kMaxJpegPasses);
        return false;
    }
    return true;
}

}  // namespace

std::optional<ImageHeader> readJpegHeader(Bytes data) {
    JpegReader reader(data);
    if (!reader.readHeader()) {
        log2Error(kCoreTag, "invalid jpeg header, %s", reader.error());
        return std::nullopt;
    }
    if (!isHuffmanCoded(scansOfJpeg(data))) {
        return std::nullopt;
    }
    return ImageHeader{static_cast<std::uint32_t>(reader.width),
                       static_cast<std::uint32_t>(reader.height),
                       pixelFormatOfJpeg(reader.colorSpace), ImageFormat::JPEG};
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
    if (!output || !bitmapHasSize(bitmap, reader.width, reader.height)) {
        return false;
    }
    const JpegScans scans = scansOfJpeg(data);
    return isHuffmanCoded(scans) && scansFit(scans) &&
           succeeded(reader.readPixels(bitmap, *output));
}

}  // namespace orvex::image
