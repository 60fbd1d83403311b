#include "image/BitmapBudget.h"

#include <limits>

namespace orvex::image {

bool BitmapBudget::take(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    // Saturates, so that no claim can wrap round to a small one.
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const std::uint64_t size = GetPixelSize(format);
    const std::uint64_t bytes = size != 0 && pixels > kMost / size ? kMost : pixels * size;
    _taken = bytes > kMost - _taken ? kMost : _taken + bytes;
    return _taken <= _limit;
}

}  // namespace orvex::image
