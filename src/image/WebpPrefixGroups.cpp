#include "image/WebpPrefixGroups.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "image/ImageDecoder.h"

namespace orvex::image {
namespace {

using Bytes = std::span<const std::uint8_t>;

/// Reads a lossless stream's bits, the first in the lowest bit of each byte. A read past the end
/// gives zeros and marks the stream broken.
class BitReader {
public:
    explicit BitReader(Bytes bytes) : _bytes(bytes) {}

    std::uint32_t read(int count) {
        const std::uint32_t value = peek(count);
        skip(count);
        return value;
    }

    /// The next `count` bits, at most 24, without taking them; zeros past the end.
    std::uint32_t peek(int count) {
        while (_held <= 56 && _at < _bytes.size()) {
            _buffer |= std::uint64_t{_bytes[_at++]} << _held;
            _held += 8;
        }
        return static_cast<std::uint32_t>(_buffer & ((std::uint64_t{1} << count) - 1));
    }

    void skip(int count) {
        if (count > _held) {
            _broken = true;
            _buffer = 0;
            _held = 0;
            return;
        }
        _buffer >>= count;
        _held -= count;
    }

    bool broken() const { return _broken; }

private:
    Bytes _bytes;
    std::size_t _at = 0;
    std::uint64_t _buffer = 0;
    int _held = 0;
    bool _broken = false;
};

constexpr int kMaxCodeLength = 15;

/// A canonical prefix code, decoded through one table indexed by its longest code's bits.
class PrefixCode {
public:
    /// Builds the code of `lengths`, one for each symbol, 0 for a symbol that does not occur.
    /// A code of one symbol takes no bits. False for no symbol, or lengths that do not make a
    /// complete code.
    bool build(std::span<const std::uint8_t> lengths) {
        std::array<std::uint32_t, kMaxCodeLength + 1> counts{};
        int used = 0;
        int only = 0;
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] != 0) {
                ++counts[lengths[symbol]];
                ++used;
                only = static_cast<int>(symbol);
            }
        }
        if (used == 0) {
            return false;
        }
        if (used == 1) {
            _bits = 0;
            _table.assign(1, {static_cast<std::uint16_t>(only), 0});
            return true;
        }
        _bits = 0;
        std::uint64_t room = 0;  // in units of the longest code
        for (int length = 1; length <= kMaxCodeLength; ++length) {
            if (counts[length] != 0) {
                _bits = length;
            }
        }
        for (int length = 1; length <= _bits; ++length) {
            room += std::uint64_t{counts[length]} << (_bits - length);
        }
        if (room != std::uint64_t{1} << _bits) {
            return false;
        }
        std::array<std::uint32_t, kMaxCodeLength + 2> next{};
        for (int length = 1; length <= _bits; ++length) {
            next[length + 1] = (next[length] + counts[length]) << 1;
        }
        _table.assign(std::size_t{1} << _bits, {});
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            const int length = lengths[symbol];
            if (length == 0) {
                continue;
            }
            const std::uint32_t code = next[length]++;
            std::uint32_t reversed = 0;
            for (int bit = 0; bit < length; ++bit) {
                reversed |= ((code >> bit) & 1) << (length - 1 - bit);
            }
            for (std::uint32_t entry = reversed; entry < _table.size(); entry += 1u << length) {
                _table[entry] = {static_cast<std::uint16_t>(symbol),
                                 static_cast<std::uint8_t>(length)};
            }
        }
        return true;
    }

    /// The one symbol of a code that takes no bits.
    std::optional<std::uint32_t> onlySymbol() const {
        return _bits == 0 ? std::optional<std::uint32_t>(_table[0].symbol) : std::nullopt;
    }

    std::uint32_t read(BitReader& bits) const {
        const Entry entry = _table[bits.peek(_bits)];
        bits.skip(entry.length);
        return entry.symbol;
    }

private:
    struct Entry {
        std::uint16_t symbol = 0;
        std::uint8_t length = 0;
    };
    int _bits = 0;
    std::vector<Entry> _table;
};

// The alphabets of the five codes of a group: green with the lengths of back-references and the
// colour cache's entries, red, blue, alpha, and the distances of back-references.
constexpr std::uint32_t kLiterals = 256;
constexpr std::uint32_t kLengthCodes = 24;
constexpr std::uint32_t kDistanceCodes = 40;
constexpr int kMaxCacheBits = 11;

/// The order in which the lengths of the code of code lengths are written.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {17, 18, 0, 1,  2,  3,  4,  5,  16, 6,
                                                           7,  8,  9, 10, 11, 12, 13, 14, 15};

/// Reads the code lengths of a code written in full, through a code of code lengths.
bool readCodeLengths(BitReader& bits, std::span<std::uint8_t> lengths) {
    constexpr std::uint32_t kRepeatPrevious = 16;
    std::array<std::uint8_t, kCodeLengthOrder.size()> lengthLengths{};
    const std::uint32_t written = 4 + bits.read(4);
    for (std::uint32_t i = 0; i < written; ++i) {
        lengthLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits.read(3));
    }
    PrefixCode lengthCode;
    if (bits.broken() || !lengthCode.build(lengthLengths)) {
        return false;
    }
    std::size_t symbols = lengths.size();  // how many code lengths are read
    if (bits.read(1)) {
        const int width = 2 + 2 * static_cast<int>(bits.read(3));
        symbols = 2 + bits.read(width);
        if (symbols > lengths.size()) {
            return false;
        }
    }
    std::uint8_t previous = 8;
    for (std::size_t symbol = 0; symbol < lengths.size() && symbols > 0 && !bits.broken();
         --symbols) {
        const std::uint32_t length = lengthCode.read(bits);
        if (length < kRepeatPrevious) {
            lengths[symbol++] = static_cast<std::uint8_t>(length);
            if (length != 0) {
                previous = static_cast<std::uint8_t>(length);
            }
            continue;
        }
        // 16 repeats the last length that was not 0, 17 and 18 repeat a 0.
        constexpr int kExtraBits[] = {2, 3, 7};
        constexpr std::uint32_t kShortest[] = {3, 3, 11};
        const std::uint32_t kind = length - kRepeatPrevious;
        const std::size_t repeat = kShortest[kind] + bits.read(kExtraBits[kind]);
        if (symbol + repeat > lengths.size()) {
            return false;
        }
        std::fill_n(lengths.begin() + symbol, repeat, length == kRepeatPrevious ? previous : 0);
        symbol += repeat;
    }
    return !bits.broken();
}

/// Reads a prefix code of `alphabet` symbols, written as one or two symbols or in full.
bool readPrefixCode(BitReader& bits, std::uint32_t alphabet, PrefixCode& code) {
    std::vector<std::uint8_t> lengths(alphabet);
    if (bits.read(1)) {
        const std::uint32_t count = 1 + bits.read(1);
        const std::uint32_t first = bits.read(bits.read(1) ? 8 : 1);
        const std::uint32_t second = count == 2 ? bits.read(8) : first;
        // As the decoder reads it: a symbol outside the alphabet is dropped, and one symbol given
        // twice is one.
        for (const std::uint32_t symbol : {first, second}) {
            if (symbol < alphabet) {
                lengths[symbol] = 1;
            }
        }
    } else if (!readCodeLengths(bits, lengths)) {
        return false;
    }
    return !bits.broken() && code.build(lengths);
}

/// Where a back-reference's distance codes 1 to 120 point: columns to the left and rows up.
constexpr std::array<std::array<std::int8_t, 2>, 120> kNearbyPixels = {{
    {0, 1},  {1, 0},  {1, 1},  {-1, 1}, {0, 2},  {2, 0},  {1, 2},  {-1, 2}, {2, 1},  {-2, 1},
    {2, 2},  {-2, 2}, {0, 3},  {3, 0},  {1, 3},  {-1, 3}, {3, 1},  {-3, 1}, {2, 3},  {-2, 3},
    {3, 2},  {-3, 2}, {0, 4},  {4, 0},  {1, 4},  {-1, 4}, {4, 1},  {-4, 1}, {3, 3},  {-3, 3},
    {2, 4},  {-2, 4}, {4, 2},  {-4, 2}, {0, 5},  {3, 4},  {-3, 4}, {4, 3},  {-4, 3}, {5, 0},
    {1, 5},  {-1, 5}, {5, 1},  {-5, 1}, {2, 5},  {-2, 5}, {5, 2},  {-5, 2}, {4, 4},  {-4, 4},
    {3, 5},  {-3, 5}, {5, 3},  {-5, 3}, {0, 6},  {6, 0},  {1, 6},  {-1, 6}, {6, 1},  {-6, 1},
    {2, 6},  {-2, 6}, {6, 2},  {-6, 2}, {4, 5},  {-4, 5}, {5, 4},  {-5, 4}, {3, 6},  {-3, 6},
    {6, 3},  {-6, 3}, {0, 7},  {7, 0},  {1, 7},  {-1, 7}, {5, 5},  {-5, 5}, {7, 1},  {-7, 1},
    {4, 6},  {-4, 6}, {6, 4},  {-6, 4}, {2, 7},  {-2, 7}, {7, 2},  {-7, 2}, {3, 7},  {-3, 7},
    {7, 3},  {-7, 3}, {5, 6},  {-5, 6}, {6, 5},  {-6, 5}, {8, 0},  {4, 7},  {-4, 7}, {7, 4},
    {-7, 4}, {8, 1},  {8, 2},  {6, 6},  {-6, 6}, {8, 3},  {5, 7},  {-5, 7}, {7, 5},  {-7, 5},
    {8, 4},  {6, 7},  {-6, 7}, {7, 6},  {-7, 6}, {8, 5},  {7, 7},  {-7, 7}, {8, 6},  {8, 7},
}};

/// The value of a length or distance prefix: the first four stand for themselves, the others for
/// a range that extra bits pick from.
std::uint32_t valueOfPrefix(BitReader& bits, std::uint32_t prefix) {
    if (prefix < 4) {
        return prefix + 1;
    }
    const int extra = static_cast<int>(prefix - 2) >> 1;
    return ((2 + (prefix & 1)) << extra) + bits.read(extra) + 1;
}

/// Reads the colour cache's size, in bits: 0 for none.
std::optional<int> readCacheBits(BitReader& bits) {
    if (!bits.read(1)) {
        return 0;
    }
    const int cacheBits = static_cast<int>(bits.read(4));
    if (cacheBits < 1 || cacheBits > kMaxCacheBits) {
        return std::nullopt;
    }
    return cacheBits;
}

/// Decodes a sub-image of `width` x `height` pixels, which has one group of codes and no entropy
/// image of its own. Empty where it is broken.
std::optional<std::vector<std::uint32_t>> readSubImage(BitReader& bits, std::uint32_t width,
                                                       std::uint32_t height) {
    const std::optional<int> cacheBits = readCacheBits(bits);
    if (!cacheBits) {
        return std::nullopt;
    }
    const std::uint32_t cacheSize = *cacheBits ? 1u << *cacheBits : 0;
    std::array<PrefixCode, 5> codes;
    enum { kGreen, kRed, kBlue, kAlpha, kDistance };
    const std::uint32_t alphabets[] = {kLiterals + kLengthCodes + cacheSize, kLiterals, kLiterals,
                                       kLiterals, kDistanceCodes};
    for (int i = 0; i < 5; ++i) {
        if (!readPrefixCode(bits, alphabets[i], codes[i])) {
            return std::nullopt;
        }
    }
    const std::size_t count = std::size_t{width} * height;
    std::vector<std::uint32_t> pixels(count);
    // A green code of one symbol that is no back-reference takes no bits and makes every pixel
    // the same: that literal where red, blue and alpha take no bits either, or else what the
    // empty cache holds, which is 0.
    const std::optional<std::uint32_t> green = codes[kGreen].onlySymbol();
    const bool literal = green && *green < kLiterals;
    if ((green && *green >= kLiterals + kLengthCodes) ||
        (literal && codes[kRed].onlySymbol() && codes[kBlue].onlySymbol() &&
         codes[kAlpha].onlySymbol())) {
        if (literal) {
            std::fill(pixels.begin(), pixels.end(),
                      *codes[kAlpha].onlySymbol() << 24 | *codes[kRed].onlySymbol() << 16 |
                          *green << 8 | *codes[kBlue].onlySymbol());
        }
        return pixels;
    }
    std::vector<std::uint32_t> cache(cacheSize);
    std::size_t cached = 0;  // the pixels that are in the cache
    const auto hashOf = [&](std::uint32_t argb) {
        constexpr std::uint32_t kMultiplier = 0x1e35a7bd;
        return (kMultiplier * argb) >> (32 - *cacheBits);
    };
    for (std::size_t at = 0; at < count && !bits.broken();) {
        const std::uint32_t green = codes[kGreen].read(bits);
        if (green < kLiterals) {
            const std::uint32_t red = codes[kRed].read(bits);
            const std::uint32_t blue = codes[kBlue].read(bits);
            const std::uint32_t alpha = codes[kAlpha].read(bits);
            pixels[at++] = alpha << 24 | red << 16 | green << 8 | blue;
        } else if (green < kLiterals + kLengthCodes) {
            const std::size_t length = valueOfPrefix(bits, green - kLiterals);
            const std::uint32_t code = valueOfPrefix(bits, codes[kDistance].read(bits));
            std::int64_t distance = code - std::int64_t{kNearbyPixels.size()};
            if (code <= kNearbyPixels.size()) {
                const auto& [x, y] = kNearbyPixels[code - 1];
                distance = std::max<std::int64_t>(x + std::int64_t{y} * width, 1);
            }
            if (static_cast<std::uint64_t>(distance) > at || length > count - at) {
                return std::nullopt;
            }
            for (const std::size_t end = at + length; at < end; ++at) {
                pixels[at] = pixels[at - distance];
            }
        } else {
            if (cached < at) {
                for (; cached < at; ++cached) {
                    cache[hashOf(pixels[cached])] = pixels[cached];
                }
            }
            pixels[at++] = cache[green - kLiterals - kLengthCodes];
        }
    }
    if (bits.broken()) {
        return std::nullopt;
    }
    return pixels;
}

std::uint32_t subSampled(std::uint32_t size, int bits) {
    return (size + (1u << bits) - 1) >> bits;
}

/// Walks a lossless stream after its header, of an image of `width` x `height`, to the end of its
/// entropy image.
std::optional<std::uint32_t> groupsOfStream(BitReader& bits, std::uint32_t width,
                                            std::uint32_t height) {
    if (std::max(width, height) > kMaxBitmapSide) {
        return std::nullopt;
    }
    enum Transform { kPredictor, kCrossColor, kSubtractGreen, kColorIndexing };
    std::bitset<4> seen;
    while (bits.read(1) && !bits.broken()) {
        const std::uint32_t transform = bits.read(2);
        if (seen[transform]) {
            return std::nullopt;
        }
        seen[transform] = true;
        if (transform == kPredictor || transform == kCrossColor) {
            const int blockBits = 2 + static_cast<int>(bits.read(3));
            if (!readSubImage(bits, subSampled(width, blockBits), subSampled(height, blockBits))) {
                return std::nullopt;
            }
        } else if (transform == kColorIndexing) {
            const std::uint32_t colors = 1 + bits.read(8);
            if (!readSubImage(bits, colors, 1)) {
                return std::nullopt;
            }
            // Pixels of few colours are packed, 8, 4 or 2 into one.
            width = subSampled(width, colors <= 2 ? 3 : colors <= 4 ? 2 : colors <= 16 ? 1 : 0);
        }
    }
    if (!readCacheBits(bits)) {
        return std::nullopt;
    }
    if (!bits.read(1)) {
        return bits.broken() ? std::nullopt : std::optional<std::uint32_t>(1);
    }
    const int blockBits = 2 + static_cast<int>(bits.read(3));
    const auto entropy =
        readSubImage(bits, subSampled(width, blockBits), subSampled(height, blockBits));
    if (!entropy) {
        return std::nullopt;
    }
    // A pixel's red and green, 16 bits, name its group.
    constexpr std::size_t kGroupIndices = 1 << 16;
    auto used = std::make_unique<std::bitset<kGroupIndices>>();
    std::uint32_t groups = 0;
    for (const std::uint32_t pixel : *entropy) {
        const std::uint32_t group = (pixel >> 8) & (kGroupIndices - 1);
        if (!used->test(group)) {
            used->set(group);
            ++groups;
        }
    }
    return groups;
}

/// A lossless picture's stream: its signature, its size and a version that must be 0.
std::optional<std::uint32_t> groupsOfPicture(Bytes stream) {
    constexpr std::uint8_t kSignature = 0x2f;
    if (stream.empty() || stream[0] != kSignature) {
        return std::nullopt;
    }
    BitReader bits(stream.subspan(1));
    const std::uint32_t width = 1 + bits.read(14);
    const std::uint32_t height = 1 + bits.read(14);
    bits.read(1);  // whether alpha is used
    if (bits.read(3) != 0 || bits.broken()) {
        return std::nullopt;
    }
    return groupsOfStream(bits, width, height);
}

std::uint32_t littleEndian(Bytes bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

}  // namespace

std::optional<std::uint32_t> countWebpPrefixGroups(std::span<const std::uint8_t> data) {
    constexpr std::size_t kFileHeader = 12;  // "RIFF", the size, "WEBP"
    constexpr std::size_t kChunkHeader = 8;  // the type and the size
    constexpr std::size_t kCanvasLength = 10;
    constexpr std::uint8_t kLosslessAlpha = 1;
    const auto typeOf = [](Bytes chunk) {
        return std::string_view(reinterpret_cast<const char*>(chunk.data()), 4);
    };
    if (data.size() < kFileHeader || typeOf(data) != "RIFF") {
        // A bare stream, which the decoder takes too.
        return groupsOfPicture(data);
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes alpha;  // the last alpha chunk, the one that the decoder reads
    for (std::size_t at = kFileHeader; data.size() - at >= kChunkHeader;) {
        const Bytes chunk = data.subspan(at);
        const std::uint64_t length = littleEndian(chunk.subspan(4), 4);
        const Bytes payload =
            chunk.subspan(kChunkHeader)
                .first(std::min<std::uint64_t>(length, chunk.size() - kChunkHeader));
        const std::string_view type = typeOf(chunk);
        if (type == "VP8L") {
            return groupsOfPicture(payload);
        }
        if (type == "VP8 ") {
            if (alpha.empty() || (alpha[0] & 3) != kLosslessAlpha || width == 0) {
                return std::nullopt;
            }
            BitReader bits(alpha.subspan(1));
            return groupsOfStream(bits, width, height);
        }
        // Only a first chunk gives the canvas; the decoder skips any later one as unknown.
        if (type == "VP8X" && at == kFileHeader && payload.size() >= kCanvasLength) {
            width = 1 + littleEndian(payload.subspan(4), 3);
            height = 1 + littleEndian(payload.subspan(7), 3);
        } else if (type == "ALPH") {
            alpha = payload;
        }
        at += std::min<std::uint64_t>(kChunkHeader + length + (length & 1), chunk.size());
    }
    return std::nullopt;
}

}  // namespace orvex::image
