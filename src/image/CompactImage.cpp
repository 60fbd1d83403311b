/*
 * Packs an `RGBA` bitmap into a colour table and a stream of 16-bit run values, and paints it back
 * from them. `Make` walks the rows once, lets `ColorTable` number the colours that differ from the
 * first pixel, and gives up when the packed form is no smaller. `_paintInside` reads the stream in
 * exactly the order in which `Make` wrote it, so the two must change together. Both `paint`
 * overloads and `decode` go through it; an image that crosses the target's edge is decoded first
 * and left to `fillBitmap` to clip.
 */
#include "image/CompactImage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace orvex::image {

namespace {

constexpr std::size_t kPixelSize = GetPixelSize(PixelFormat::RGBA);
// The runs are 16-bit, so `Make` returns null for a width or a colour number above 65535.
constexpr std::uint32_t kMaxNumber = std::numeric_limits<std::uint16_t>::max();

std::uint32_t readPixel(const std::uint8_t* at) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, at, kPixelSize);
    return pixel;
}

/// Numbers colours in the order in which they are first met.
class ColorTable {
public:
    ColorTable() : _slots(std::size_t{1} << _bits) {}

    std::uint32_t numberOf(std::uint32_t color) {
        // Keeps the table at most half full, so that `_find` meets an empty slot and ends. A call
        // made with 512 colours in 1024 slots grows it, as 2 * 513 > 1024. Growing comes first
        // because it would invalidate the slot reference taken below.
        if (2 * (_colors.size() + 1) > _slots.size()) {
            _grow();
        }
        std::uint32_t& slot = _slots[_find(color)];
        if (slot == 0) {
            _colors.push_back(color);
            slot = static_cast<std::uint32_t>(_colors.size());
        }
        return slot - 1;
    }

    std::size_t size() const { return _colors.size(); }
    const std::vector<std::uint32_t>& colors() const { return _colors; }

private:
    /// The slot that holds the colour, or the empty one where it would go.
    std::size_t _find(std::uint32_t color) const {
        constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
        const std::size_t mask = _slots.size() - 1;
        // The product wraps at 64 bits and its top `_bits` bits pick the first slot, so the index
        // is within the table. A slot taken by another colour moves the search on by one, and the
        // mask wraps it back to the first slot.
        for (std::size_t index = (color * kGolden) >> (64 - _bits);; index = (index + 1) & mask) {
            if (_slots[index] == 0 || _colors[_slots[index] - 1] == color) {
                return index;
            }
        }
    }

    // Rebuilds only the slots; each colour keeps its number, so numbers already written to the
    // runs stay valid.
    void _grow() {
        ++_bits;
        _slots.assign(std::size_t{1} << _bits, 0);
        for (std::size_t number = 0; number < _colors.size(); ++number) {
            _slots[_find(_colors[number])] = static_cast<std::uint32_t>(number + 1);
        }
    }

    // Declared before `_slots` because the constructor sizes `_slots` from it.
    int _bits = 10;
    std::vector<std::uint32_t> _slots;  ///< A colour's number plus one; zero where none is.
    std::vector<std::uint32_t> _colors;
};

}  // namespace

std::shared_ptr<const CompactImage> CompactImage::Make(const ImageData& image) {
    const std::uint32_t width = image.getWidth();
    if (image.getPixelFormat() != PixelFormat::RGBA || width == 0 || image.getHeight() == 0 ||
        width > kMaxNumber) {
        return nullptr;
    }
    const std::uint32_t ground = readPixel(image.getBuffer());
    ColorTable table;
    std::vector<std::uint16_t> runs;
    for (std::uint32_t y = 0; y < image.getHeight(); ++y) {
        const std::uint8_t* const row = image.getPixel(0, y);
        // A position and not a reference, since `push_back` may move the storage. The same holds
        // for `lengthAt`.
        const std::size_t countAt = runs.size();
        runs.push_back(0);
        std::uint32_t x = 0;
        std::uint32_t lastEnd = 0;
        for (;;) {
            while (x < width && readPixel(row + x * kPixelSize) == ground) {
                ++x;
            }
            if (x == width) {
                break;
            }
            // With G as the ground, a row G G A A B G C becomes 2, then 2 3 0 0 1, then 1 1 2, if
            // A, B and C are numbered 0 to 2. Ground after the last run is not stored, so a row of
            // ground alone is a single 0.
            runs.push_back(static_cast<std::uint16_t>(x - lastEnd));
            const std::size_t lengthAt = runs.size();
            runs.push_back(0);
            const std::uint32_t start = x;
            // Neighbours often share a colour, which then needs no look-up.
            std::uint32_t last = ground;
            // Never stored as it stands: a run's first pixel differs from `ground`, so it is
            // looked up.
            std::uint32_t number = 0;
            for (; x < width; ++x) {
                const std::uint32_t color = readPixel(row + x * kPixelSize);
                if (color == ground) {
                    break;
                }
                if (color != last) {
                    last = color;
                    number = table.numberOf(color);
                    if (number > kMaxNumber) {
                        return nullptr;
                    }
                }
                runs.push_back(static_cast<std::uint16_t>(number));
            }
            runs[lengthAt] = static_cast<std::uint16_t>(x - start);
            lastEnd = x;
            ++runs[countAt];
        }
        // Tested after each row, so a bitmap that packs badly is given up early.
        if (runs.size() * sizeof(std::uint16_t) + table.size() * kPixelSize >= image.getLength()) {
            return nullptr;
        }
    }
    // Copies take no more room than they need.
    return std::make_shared<const CompactImage>(image.getSize(), ground, table.colors(),
                                                std::vector<std::uint16_t>(runs));
}

CompactImage::CompactImage(Size size, std::uint32_t ground, std::vector<std::uint32_t> colors,
                           std::vector<std::uint16_t> runs)
    : _size(size), _ground(ground), _colors(std::move(colors)), _runs(std::move(runs)) {}

std::size_t CompactImage::getByteLength() const {
    return sizeof(*this) + _colors.capacity() * sizeof(std::uint32_t) +
           _runs.capacity() * sizeof(std::uint16_t);
}

void CompactImage::paint(ImageData& target, const Point& to) const {
    if (target.getPixelFormat() != PixelFormat::RGBA) {
        return;
    }
    if (to.x >= 0 && to.y >= 0 && std::int64_t{to.x} + _size.width <= target.getWidth() &&
        std::int64_t{to.y} + _size.height <= target.getHeight()) {
        _paintInside(target, to, _ground, _colors);
    } else {
        target.fillBitmap(*decode(), to);
    }
}

void CompactImage::paint(ImageData& target, const Point& to, Recolor recolor) const {
    if (target.getPixelFormat() != PixelFormat::RGBA) {
        return;
    }
    if (to.x >= 0 && to.y >= 0 && std::int64_t{to.x} + _size.width <= target.getWidth() &&
        std::int64_t{to.y} + _size.height <= target.getHeight()) {
        std::vector<std::uint32_t> colors(_colors.size());
        std::ranges::transform(_colors, colors.begin(), recolor);
        _paintInside(target, to, recolor(_ground), colors);
        return;
    }
    const auto bitmap = decode();
    // The decoded bitmap belongs to this call alone, so it is changed in place. Its rows have no
    // padding, as 4-byte pixels fill them evenly.
    for (std::uint8_t* pixel = bitmap->getBuffer();
         pixel != bitmap->getBuffer() + bitmap->getLength(); pixel += kPixelSize) {
        const std::uint32_t changed = recolor(readPixel(pixel));
        std::memcpy(pixel, &changed, kPixelSize);
    }
    target.fillBitmap(*bitmap, to);
}

std::shared_ptr<ImageData> CompactImage::decode() const {
    auto image = std::make_shared<ImageData>(_size, PixelFormat::RGBA);
    // The new bitmap is not cleared, but this writes every pixel.
    _paintInside(*image, {0, 0}, _ground, _colors);
    return image;
}

void CompactImage::_paintInside(ImageData& target, const Point& to, std::uint32_t ground,
                                const std::vector<std::uint32_t>& colors) const {
    const std::uint16_t* run = _runs.data();
    for (std::uint32_t y = 0; y < _size.height; ++y) {
        std::uint8_t* const row = target.getPixel(to.x, to.y + y);
        for (std::uint32_t x = 0; x < _size.width; ++x) {
            std::memcpy(row + x * kPixelSize, &ground, kPixelSize);
        }
        std::size_t x = 0;
        for (std::uint16_t count = *run++; count > 0; --count) {
            // Skips count from the end of the previous run: after a skip of 2 and a length of 3,
            // `x` is 5, and a skip of 1 leads to 6.
            x += *run++;
            for (std::uint16_t length = *run++; length > 0; --length, ++x) {
                std::memcpy(row + x * kPixelSize, &colors[*run++], kPixelSize);
            }
        }
    }
}

}  // namespace orvex::image
