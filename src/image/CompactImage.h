#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/ImageData.h"

namespace orvex::image {

/// An `RGBA` bitmap that is kept a long time and seldom painted, in less memory: its colours in a
/// table, and each row as the runs of pixels that differ from the first pixel of the bitmap. Text
/// rendered over a clear ground takes a fifth of its bitmap's bytes or less. Immutable, so it can
/// be shared between threads.
class CompactImage {
public:
    using Point = ImageData::Point;
    using Size = ImageData::Size;

    /// Null if the bitmap is not `RGBA`, or would not be smaller so.
    static std::shared_ptr<const CompactImage> Make(const ImageData& image);

    Size getSize() const { return _size; }
    std::uint32_t getWidth() const { return _size.width; }
    std::uint32_t getHeight() const { return _size.height; }

    /// What it keeps, in bytes.
    std::size_t getByteLength() const;

    /// The same as `target.fillBitmap(original, to)`.
    void paint(ImageData& target, const Point& to) const;

    /// A change of each pixel, as it lies in memory, that depends on nothing but the pixel.
    using Recolor = std::uint32_t (*)(std::uint32_t pixel);
    /// The same as `paint` followed by `recolor` on every pixel painted; `recolor` runs once for
    /// each colour of the table where the image lies wholly in `target`.
    void paint(ImageData& target, const Point& to, Recolor recolor) const;

    /// The bitmap as it was.
    std::shared_ptr<ImageData> decode() const;

    /// Use `Make`.
    CompactImage(Size size, std::uint32_t ground, std::vector<std::uint32_t> colors,
                 std::vector<std::uint16_t> runs);

private:
    /// Writes every row, which must lie wholly in `target`, in `ground` and `colors`.
    void _paintInside(ImageData& target, const Point& to, std::uint32_t ground,
                      const std::vector<std::uint32_t>& colors) const;

    Size _size;
    std::uint32_t _ground;               ///< The first pixel, as it lies in memory.
    std::vector<std::uint32_t> _colors;  ///< Indexed by the runs.
    /// For each row: its number of runs, then for each run the pixels skipped since the last one,
    /// its length, and the index of each of its colours.
    std::vector<std::uint16_t> _runs;
};

}  // namespace orvex::image
