#pragma once

#include <cstdint>

#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"

namespace orvex::image {

/// The bytes of the largest bitmap that an image may decode to: `kMaxBitmapSide` a side, in pixels
/// of 4 bytes, 256 MiB.
inline constexpr std::uint64_t kMaxBitmapBytes = std::uint64_t{kMaxBitmapSide} * kMaxBitmapSide * 4;

/// What the bitmaps made from one input may take together. Each bitmap keeps within
/// `kMaxBitmapSide`, but an input of a few kilobytes can ask for many of them. Each is counted
/// here before it is kept, and before it is made wherever its size is known first (from an image's
/// header, or a rectangle of a sheet), so that the input is refused before the one that would pass
/// the limit is decoded or copied. For the one thread that reads the input.
class BitmapBudget {
public:
    explicit constexpr BitmapBudget(std::uint64_t limit) : _limit(limit) {}

    /// Counts the pixels of a bitmap of that size and format, and says whether all that have been
    /// counted still fit the limit.
    bool take(std::uint32_t width, std::uint32_t height, PixelFormat format);
    bool take(const ImageHeader& header) {
        return take(header.width, header.height, header.pixelFormat);
    }

    /// Counts bytes of bitmaps counted elsewhere, likewise.
    bool takeBytes(std::uint64_t bytes);

    /// Gives back what bitmaps counted do not keep once made, as one kept in less memory, up to
    /// what was counted.
    void giveBack(std::uint64_t bytes) { _taken -= bytes < _taken ? bytes : _taken; }

    /// Whether a bitmap counted passed the limit.
    bool isPassed() const { return _taken > _limit; }
    /// What the bitmaps still to come may take.
    std::uint64_t left() const { return _taken < _limit ? _limit - _taken : 0; }

    /// The bytes of every bitmap counted so far, the one that passed the limit too.
    std::uint64_t taken() const { return _taken; }
    /// The most that was counted at once, before any was given back.
    std::uint64_t most() const { return _most; }
    std::uint64_t limit() const { return _limit; }

private:
    std::uint64_t _limit;
    std::uint64_t _taken = 0;
    std::uint64_t _most = 0;
};

}  // namespace orvex::image
