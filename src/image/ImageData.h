#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/object/ObjectBase.h"
#include "base/toolkit/Point.h"
#include "base/toolkit/Rectangle.h"
#include "base/toolkit/Size.h"
#include "image/Color.h"
#include "image/ImageHeader.h"
#include "image/PixelFormat.h"

namespace orvex::image {

/// A bitmap: rows from the top, each padded to a multiple of 4 bytes. For one thread at a time.
///
/// Every pixel operation clips to both bitmaps, and does nothing where the formats do not suit it.
class ImageData : public base::object::ObjectBase<base::object::IObject> {
public:
    using Point = base::toolkit::PointI;
    using Rectangle = base::toolkit::RectangleI;
    using Size = base::toolkit::SizeU;

    /// The pixels are not cleared. Throws `std::logic_error` for a format that is not a bitmap's,
    /// and for a size that `IsAddressable` refuses.
    ImageData(std::uint32_t width, std::uint32_t height, PixelFormat format);
    ImageData(const Size& size, PixelFormat format);
    explicit ImageData(const ImageHeader& header);

    /// Copies `pixels`, or else adopts them; they then come from `new std::uint8_t[]`. Their rows
    /// are padded like this bitmap's.
    ImageData(std::uint32_t width, std::uint32_t height, PixelFormat format, std::uint8_t* pixels,
              bool copy);

    ImageData(const ImageData& other);
    ImageData& operator=(const ImageData&) = delete;

    /// Whether such a bitmap's bytes can be counted in 32 bits, and its sides in an `int`.
    static bool IsAddressable(std::uint32_t width, std::uint32_t height, PixelFormat format);
    /// The bytes that the pixels of a bitmap of this size and format take, its rows padded.
    static std::uint64_t LengthOf(std::uint32_t width, std::uint32_t height, PixelFormat format);

    std::uint32_t getWidth() const { return _width; }
    std::uint32_t getHeight() const { return _height; }
    Size getSize() const { return {_width, _height}; }
    /// The whole bitmap as a rectangle.
    Rectangle getBounds() const;
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    std::uint32_t getPixelSize() const { return _pixelSize; }
    /// The bytes of the whole buffer.
    std::uint32_t getLength() const { return _lineByteLength * _height; }
    /// The bytes from one row to the next.
    std::uint32_t getLineByteLength() const { return _lineByteLength; }
    std::uint32_t getLinePadding() const { return _lineByteLength - _pixelSize * _width; }

    std::uint8_t* getBuffer() { return _buffer.get(); }
    const std::uint8_t* getBuffer() const { return _buffer.get(); }
    /// The first byte of a pixel, which must exist.
    std::uint8_t* getPixel(std::size_t x, std::size_t y) { return getBuffer() + _offset(x, y); }
    const std::uint8_t* getPixel(std::size_t x, std::size_t y) const {
        return getBuffer() + _offset(x, y);
    }

    /// Blends `RGBA` over `RGBA`. It draws nothing at all if the rectangle would cross this
    /// bitmap's right or bottom edge.
    void drawBitmap(const ImageData& source);
    void drawBitmap(const ImageData& source, const Rectangle& from, const Point& to);

    /// Blends `RGBA` over `RGBA` too, but the alphas add up and saturate.
    void overlayBitmap(const ImageData& source, const Point& to);
    void overlayBitmap(const ImageData& source, const Rectangle& from, const Point& to);

    /// Copies from a bitmap of the same format.
    void fillBitmap(const ImageData& source);
    void fillBitmap(const ImageData& source, const Rectangle& from);
    void fillBitmap(const ImageData& source, const Point& to);
    void fillBitmap(const ImageData& source, const Rectangle& from, const Point& to);

    /// Copies so that the source's rows become columns.
    void fillBitmapReverseWH(const ImageData& source, const Rectangle& from, const Point& to);

    /// For `Gray` and `Alpha`.
    void setColor(const Point& at, std::uint8_t value);
    /// For `RGB` and `RGBA`.
    void setColor(const Point& at, std::uint32_t rgba);
    void setColor(const Point& at, const Color& color);

    /// For `RGBA`.
    void setColorWithAlphaBlending(const Point& at, const NormalizedColor& color);
    /// For `RGBA`. Any other format, and a point outside, read as zero.
    NormalizedColor getNColor(const Point& at) const;

    /// Throws `std::logic_error` for `GrayAlpha` and `RGBA5551`.
    void fillColor(const Color& color);
    void fillColor(const Color& color, const Rectangle& area);

private:
    std::size_t _offset(std::size_t x, std::size_t y) const {
        return y * _lineByteLength + x * _pixelSize;
    }
    bool _contains(const Point& point) const;

    std::uint32_t _width;
    std::uint32_t _height;
    PixelFormat _pixelFormat;
    std::uint32_t _pixelSize;
    std::uint32_t _lineByteLength;
    std::unique_ptr<std::uint8_t[]> _buffer;
};

}  // namespace orvex::image
