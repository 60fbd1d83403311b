/*
 * Owns the root of the node tree, and empties or resizes the bin by putting a new root in its
 * place. Nodes made here keep a raw pointer back to this object, through which they create their
 * children.
 */
#include "image/packer/PackerBase.h"

#include <algorithm>
#include <cstdint>

#include "image/packer/PackNode.h"

namespace orvex::image::packer {

using base::toolkit::RectangleI;
using base::toolkit::SizeU;

PackerBase::PackerBase(unsigned int width, unsigned int height) : _initialSize(width, height) {
    _replaceRoot(_initialSize);
}

void PackerBase::reset() {
    _replaceRoot(_initialSize);
    _rects.clear();
}

std::shared_ptr<PackNode> PackerBase::createPackNode(const RectangleI& rect) {
    auto node = std::make_shared<PackNode>(rect);
    node->setPacker(this);
    return node;
}

SizeU PackerBase::getSize() const {
    return {_root->getRect().width, _root->getRect().height};
}

void PackerBase::_replaceRoot(const SizeU& size) {
    _root = createPackNode({0, 0, static_cast<int>(size.width), static_cast<int>(size.height)});
}

SizeU PackerBase::_padded(const SizeU& size) const {
    // Saturating, so that an absurd size cannot wrap round to one that fits.
    const auto pad = [this](std::uint64_t side) {
        return std::min<std::uint64_t>(side + std::uint64_t{_padding} * 2, SizeU::Largest().width);
    };
    return {pad(size.width), pad(size.height)};
}

// Undoes `_padded` if the padding is still the same and no side was capped. With padding 2, an
// image 10 wide takes 14, and such an area at x = 5 gives back x = 7 and width 10.
RectangleI PackerBase::_unpadded(const RectangleI& rect) const {
    const auto padding = static_cast<int>(_padding);
    return {rect.x + padding, rect.y + padding, rect.width - 2 * padding,
            rect.height - 2 * padding};
}

}  // namespace orvex::image::packer
