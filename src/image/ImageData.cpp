/*
 * Holds a bitmap's pixel buffer and does its copying, blending and filling. The constructors end
 * in one that checks the format and size, which later code relies on when it turns sides into
 * `int` and lengths into 32 bits. Rectangle operations trim each axis with `clipSpan`, and the
 * drawing, overlaying and plain copying ones then hand each remaining row to a function through
 * `transferRows`. Single-pixel operations test `_contains` instead. Apart from `fillColor`, which
 * throws for a format it cannot encode, operations quietly do nothing when the format or position
 * does not suit them.
 */
#include "image/ImageData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "image/Pixel.h"

namespace orvex::image {
namespace {

using Point = ImageData::Point;
using Rectangle = ImageData::Rectangle;

constexpr std::uint64_t kRowAlignment = 4;
constexpr std::size_t kRGBASize = GetPixelSize(PixelFormat::RGBA);

// A row of 15 bytes takes 16, and one of 16 stays 16. The result is 64-bit so that `IsAddressable`
// can judge rows too long for 32 bits.
std::uint64_t paddedRowSize(std::uint32_t width, PixelFormat format) {
    const std::uint64_t rowSize = std::uint64_t{width} * GetPixelSize(format);
    return (rowSize + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

/// One axis of a transfer: where it starts in each bitmap, and how many pixels it has.
struct Span {
    std::size_t source = 0;
    std::size_t target = 0;
    std::size_t length = 0;
};

/// Trims a span at both ends until it lies in both bitmaps. Documents and tiles choose the numbers,
/// hence the 64 bits.
Span clipSpan(std::int64_t source, std::int64_t target, std::int64_t length,
              std::int64_t sourceLimit, std::int64_t targetLimit) {
    // `begin` and `end` are offsets into the span, so both bitmaps lose the same pixels. Ten
    // pixels from source 0 to target -3, with limits of 10 and 8, give begin 3 and end 10: seven
    // pixels from source 3 to target 0. A negative length ends up empty.
    const std::int64_t begin = std::max({std::int64_t{0}, -source, -target});
    const std::int64_t end = std::min({length, sourceLimit - source, targetLimit - target});
    if (begin >= end) {
        return {};
    }
    return {static_cast<std::size_t>(source + begin), static_cast<std::size_t>(target + begin),
            static_cast<std::size_t>(end - begin)};
}

/// Calls `transfer(target pixel, source pixel, pixel count)` for each row of the clipped rectangle.
template <class Transfer>
void transferRows(ImageData& target, const ImageData& source, const Rectangle& from,
                  const Point& to, Transfer transfer) {
    const Span x = clipSpan(from.x, to.x, from.width, source.getWidth(), target.getWidth());
    const Span y = clipSpan(from.y, to.y, from.height, source.getHeight(), target.getHeight());
    // `getPixel` needs a pixel that exists, so an empty width must stop here; an empty height
    // never enters the loop.
    if (x.length == 0) {
        return;
    }
    for (std::size_t row = 0; row < y.length; ++row) {
        transfer(target.getPixel(x.target, y.target + row),
                 source.getPixel(x.source, y.source + row), x.length);
    }
}

enum class AlphaRule { SourceOver, SaturatingSum };

template <AlphaRule rule>
void blendRow(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
    for (; count > 0; --count, target += kRGBASize, source += kRGBASize) {
        // The two shortcuts below agree with the formulas under either rule: alpha 0 changes
        // nothing, and full alpha replaces the colour and brings the target's alpha to the
        // maximum.
        const int alpha = source[pixel::Alpha];
        // Most of a glyph or an icon is either empty or solid.
        if (alpha == 0) {
            continue;
        }
        if (alpha == Color::kChannelMax) {
            std::memmove(target, source, kRGBASize);
            continue;
        }
        const float share = static_cast<float>(alpha) / Color::kChannelMax;
        const float rest = 1.0f - share;
        for (int c = pixel::Red; c <= pixel::Blue; ++c) {
            // The weights come from the source's alpha alone, whatever the target's alpha is. The
            // cast drops the fraction.
            target[c] = static_cast<std::uint8_t>(target[c] * rest + source[c] * share);
        }
        std::uint8_t& targetAlpha = target[pixel::Alpha];
        // The saturating sum is made and clamped as an `int`, before it is narrowed: 200 + 100 is
        // 300 there, where 8 bits would wrap to 44.
        targetAlpha = rule == AlphaRule::SourceOver
                          ? static_cast<std::uint8_t>(targetAlpha * rest + alpha)
                          : std::min<int>(targetAlpha + alpha, Color::kChannelMax);
    }
}

bool areBothRGBA(const ImageData& a, const ImageData& b) {
    return a.getPixelFormat() == PixelFormat::RGBA && b.getPixelFormat() == PixelFormat::RGBA;
}

// Gives one pixel's bytes at the start of the array. The caller copies only as many as the
// format's pixel size, so the array can be longer than the pixel.
std::array<std::uint8_t, kRGBASize> encodePixel(const Color& color, PixelFormat format) {
    std::array<std::uint8_t, kRGBASize> bytes{};
    switch (format) {
        case PixelFormat::Gray:
            return {color.getGray()};
        case PixelFormat::Alpha:
            return {color.getAlpha()};
        case PixelFormat::RGB:
        case PixelFormat::RGBA:
            pixel::storeRGBA(bytes.data(), color);
            return bytes;
        case PixelFormat::RGB565:
            pixel::storePacked(bytes.data(), Color::ConvertRGBAtoRGB565(color.getRGBAColor()));
            return bytes;
        case PixelFormat::RGBA4444:
            pixel::storePacked(bytes.data(), Color::ConvertColortoRGBA4444(color));
            return bytes;
        default:
            throw std::logic_error("Can't support a pixel format");
    }
}

}  // namespace

ImageData::ImageData(std::uint32_t width, std::uint32_t height, PixelFormat format)
    : ImageData(width, height, format, nullptr, false) {}

ImageData::ImageData(const Size& size, PixelFormat format)
    : ImageData(size.width, size.height, format) {}

ImageData::ImageData(const ImageHeader& header)
    : ImageData(header.width, header.height, header.pixelFormat) {}

// Without `copy`, the bitmap owns `pixels` from the initialiser on, so they are freed even if a
// check below throws. Null `pixels` lead to a new, uncleared buffer whichever way `copy` is set.
ImageData::ImageData(std::uint32_t width, std::uint32_t height, PixelFormat format,
                     std::uint8_t* pixels, bool copy)
    : _width(width),
      _height(height),
      _pixelFormat(format),
      _pixelSize(GetPixelSize(format)),
      _lineByteLength(static_cast<std::uint32_t>(paddedRowSize(width, format))),
      _buffer(copy ? nullptr : pixels) {
    if (_pixelSize == 0) {
        throw std::logic_error("invalid image data pixel format");
    }
    // The row length was already narrowed to 32 bits above. A size for which that lost bits is
    // refused here, before `getLength` is used to allocate or copy.
    if (!IsAddressable(width, height, format)) {
        throw std::logic_error("invalid image data size");
    }
    if (!_buffer) {
        _buffer = std::make_unique_for_overwrite<std::uint8_t[]>(getLength());
        if (pixels) {
            std::copy_n(pixels, getLength(), getBuffer());
        }
    }
}

ImageData::ImageData(const ImageData& other)
    : ImageData(other._width, other._height, other._pixelFormat, other._buffer.get(), true) {}

std::uint64_t ImageData::LengthOf(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    return paddedRowSize(width, format) * height;
}

bool ImageData::IsAddressable(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    constexpr std::uint32_t kMaxSide = std::numeric_limits<int>::max();
    constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();
    // At 4 bytes a pixel, 32768 x 32768 needs 4294967296 bytes and is refused by one byte, while
    // 32768 x 32767 passes. A height of 0 counts as 1, because `_lineByteLength` must still hold
    // the row.
    return width <= kMaxSide && height <= kMaxSide &&
           paddedRowSize(width, format) * std::max(height, 1u) <= kMaxLength;
}

// The casts lose nothing, since the constructor refuses sides beyond an `int`.
Rectangle ImageData::getBounds() const {
    return {0, 0, static_cast<int>(_width), static_cast<int>(_height)};
}

void ImageData::drawBitmap(const ImageData& source) {
    drawBitmap(source, source.getBounds(), Point::Zero());
}

void ImageData::drawBitmap(const ImageData& source, const Rectangle& from, const Point& to) {
    // Tests the rectangle as given, before any clipping. Only the right and bottom edges count: in
    // a bitmap 100 wide, 20 pixels drawn to x 90 are dropped altogether, while 20 drawn to x -10
    // are clipped to their last 10.
    const bool fits =
        std::int64_t{to.x} + from.width <= _width && std::int64_t{to.y} + from.height <= _height;
    if (fits && areBothRGBA(*this, source)) {
        transferRows(*this, source, from, to, blendRow<AlphaRule::SourceOver>);
    }
}

void ImageData::overlayBitmap(const ImageData& source, const Point& to) {
    overlayBitmap(source, source.getBounds(), to);
}

void ImageData::overlayBitmap(const ImageData& source, const Rectangle& from, const Point& to) {
    if (areBothRGBA(*this, source)) {
        transferRows(*this, source, from, to, blendRow<AlphaRule::SaturatingSum>);
    }
}

void ImageData::fillBitmap(const ImageData& source) {
    fillBitmap(source, source.getBounds(), Point::Zero());
}

void ImageData::fillBitmap(const ImageData& source, const Rectangle& from) {
    fillBitmap(source, from, Point::Zero());
}

void ImageData::fillBitmap(const ImageData& source, const Point& to) {
    fillBitmap(source, source.getBounds(), to);
}

void ImageData::fillBitmap(const ImageData& source, const Rectangle& from, const Point& to) {
    if (source._pixelFormat != _pixelFormat) {
        return;
    }
    transferRows(*this, source, from, to,
                 [this](std::uint8_t* target, const std::uint8_t* row, std::size_t count) {
                     // `memmove` allows the two rows to overlap, as they can when a bitmap is
                     // copied onto itself.
                     std::memmove(target, row, count * _pixelSize);
                 });
}

void ImageData::fillBitmapReverseWH(const ImageData& source, const Rectangle& from,
                                    const Point& to) {
    if (source._pixelFormat != _pixelFormat) {
        return;
    }
    // The axes are crossed: the source's x is clipped against this bitmap's height and its y
    // against the width. With both origins at zero, source pixel (3, 1) lands at (1, 3).
    const Span x = clipSpan(from.x, to.y, from.width, source._width, _height);
    const Span y = clipSpan(from.y, to.x, from.height, source._height, _width);
    for (std::size_t row = 0; row < y.length; ++row) {
        for (std::size_t column = 0; column < x.length; ++column) {
            std::memmove(getPixel(y.target + row, x.target + column),
                         source.getPixel(x.source + column, y.source + row), _pixelSize);
        }
    }
}

void ImageData::setColor(const Point& at, std::uint8_t value) {
    if ((_pixelFormat == PixelFormat::Gray || _pixelFormat == PixelFormat::Alpha) &&
        _contains(at)) {
        *getPixel(at.x, at.y) = value;
    }
}

void ImageData::setColor(const Point& at, std::uint32_t rgba) {
    setColor(at, Color(rgba));
}

void ImageData::setColor(const Point& at, const Color& color) {
    if (!_contains(at)) {
        return;
    }
    if (_pixelFormat == PixelFormat::RGBA) {
        pixel::storeRGBA(getPixel(at.x, at.y), color);
    } else if (_pixelFormat == PixelFormat::RGB) {
        pixel::storeRGB(getPixel(at.x, at.y), color);
    }
}

void ImageData::setColorWithAlphaBlending(const Point& at, const NormalizedColor& color) {
    if (_pixelFormat == PixelFormat::RGBA) {
        // A point outside needs no test here: `getNColor` gives the empty colour for it, and
        // `setColor` then ignores the result.
        setColor(at, Color(Color::SourceMinusAlphaBlending(getNColor(at), color)));
    }
}

NormalizedColor ImageData::getNColor(const Point& at) const {
    if (_pixelFormat != PixelFormat::RGBA || !_contains(at)) {
        return {};
    }
    return pixel::loadRGBA(getPixel(at.x, at.y)).getNRGBAColor();
}

void ImageData::fillColor(const Color& color) {
    fillColor(color, getBounds());
}

void ImageData::fillColor(const Color& color, const Rectangle& area) {
    // Encoded before the area is clipped, so an unsupported format throws even when there is
    // nothing to fill.
    const auto bytes = encodePixel(color, _pixelFormat);
    // Source and target are the same axis here, so this only trims the area to the bitmap: x -2
    // with a width of 5 leaves 3 pixels from 0.
    const Span x = clipSpan(area.x, area.x, area.width, _width, _width);
    const Span y = clipSpan(area.y, area.y, area.height, _height, _height);
    if (x.length == 0 || y.length == 0) {
        return;
    }
    // One pixel doubles until it is a row, and the row is copied to the others.
    std::uint8_t* firstRow = getPixel(x.target, y.target);
    const std::size_t rowSize = x.length * _pixelSize;
    std::copy_n(bytes.begin(), _pixelSize, firstRow);
    // For a row of 20 bytes and a pixel of 4, the copies are 4, 8 and then the remaining 4. Source
    // and destination never overlap, as at most `filled` bytes are copied.
    for (std::size_t filled = _pixelSize; filled < rowSize; filled *= 2) {
        std::copy_n(firstRow, std::min(filled, rowSize - filled), firstRow + filled);
    }
    // Copies only the filled width, so pixels beside the area and the row padding keep their
    // bytes.
    for (std::size_t row = 1; row < y.length; ++row) {
        std::copy_n(firstRow, rowSize, getPixel(x.target, y.target + row));
    }
}

bool ImageData::_contains(const Point& point) const {
    const Rectangle bounds = getBounds();
    return point.x >= 0 && point.x < bounds.width && point.y >= 0 && point.y < bounds.height;
}

}  // namespace orvex::image
