/*
 * Packs into a bin that is enlarged when an image finds no place, then filled again from the
 * stored sizes in their first order. `pack` repeats this until the new image and the earlier ones
 * all have a place.
 */
#include "image/packer/FlexiblePacker.h"

#include <cstddef>
#include <stdexcept>

#include "image/packer/PackNode.h"
#include "math/Scalar.h"

namespace orvex::image::packer {

using base::toolkit::RectangleI;
using base::toolkit::SizeU;

FlexiblePacker::FlexiblePacker(unsigned int width, unsigned int height, unsigned int expectedCount)
    : PackerBase(width, height) {
    _paddedSizes.reserve(expectedCount);
    _rects.reserve(expectedCount);
}

void FlexiblePacker::reset() {
    PackerBase::reset();
    _paddedSizes.clear();
}

const RectangleI& FlexiblePacker::pack(const SizeU& size) {
    const SizeU padded = _padded(size);
    const PackNode* node = _root->insert(padded);
    // A new bin is cut differently, and may have no place for an image that the old one held.
    std::optional<SizeU> displaced;
    // The new size is stored only after the loop, so repacking covers just the earlier images and
    // the new one goes in last.
    while (!node || displaced) {
        displaced = _repackInto(node ? _grownAlongShorterSide(*displaced) : _grownFor(padded));
        node = _root->insert(padded);
    }
    _rects.push_back(_unpadded(node->getRect()));
    _paddedSizes.push_back(padded);
    return node->getRect();
}

unsigned int FlexiblePacker::_getPowerNumber(unsigned int value) {
    constexpr unsigned int kLargestSide = 1u << 30;
    if (value > kLargestSide) {
        throw std::length_error("the atlas is too large");
    }
    return math::getPowerNumber(value);
}

SizeU FlexiblePacker::_grownFor(const SizeU& padded) const {
    const SizeU bin = getSize();
    const SizeU own(_getPowerNumber(padded.width), _getPowerNumber(padded.height));
    // With nothing to keep, the bin may even shrink on one side: 64x64 becomes 128x16 for a 100x10
    // image.
    if (_paddedSizes.empty()) {
        return own;
    }
    const bool isWider = padded.width > bin.width;
    const bool isTaller = padded.height > bin.height;
    if (!isWider && !isTaller) {
        return _grownAlongShorterSide(padded);
    }
    return {isWider ? own.width : bin.width, isTaller ? own.height : bin.height};
}

SizeU FlexiblePacker::_grownAlongShorterSide(const SizeU& padded) const {
    SizeU bin = getSize();
    const bool growsDown =
        bin.width == bin.height ? padded.width > padded.height : bin.width > bin.height;
    if (growsDown) {
        // The sum is above the old height, so the bin grows each time and the loop in `pack` ends
        // in a fit or a throw: 64x32 with an image 20 high gives 32 + 32, so 64x64.
        bin.height = _getPowerNumber(_getPowerNumber(padded.height) + bin.height);
    } else {
        bin.width = _getPowerNumber(_getPowerNumber(padded.width) + bin.width);
    }
    return bin;
}

std::optional<SizeU> FlexiblePacker::_repackInto(const SizeU& bin) {
    _replaceRoot(bin);
    _rects.resize(_paddedSizes.size());
    std::optional<SizeU> displaced;
    for (std::size_t i = 0; i < _paddedSizes.size(); ++i) {
        const PackNode* node = _root->insert(_paddedSizes[i]);
        // A displaced image has a zero rectangle for now; the rest are still placed, and the next
        // round writes them all again.
        _rects[i] = node ? _unpadded(node->getRect()) : RectangleI::Zero();
        if (!node && !displaced) {
            displaced = _paddedSizes[i];
        }
    }
    return displaced;
}

}  // namespace orvex::image::packer
