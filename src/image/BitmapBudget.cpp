#include "image/BitmapBudget.h"

#include <limits>

namespace orvex::image {

namespace {

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

}  // namespace

bool BitmapBudget::take(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    // Saturates, so that no claim can wrap round to a small one.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const std::uint64_t size = GetPixelSize(format);
    return takeBytes(size != 0 && pixels > kMost / size ? kMost : pixels * size);
}

bool BitmapBudget::takeBytes(std::uint64_t bytes) {
    _taken = bytes > kMost - _taken ? kMost : _taken + bytes;
    _most = _taken > _most ? _taken : _most;
    return _taken <= _limit;
}

}  // namespace orvex::image
