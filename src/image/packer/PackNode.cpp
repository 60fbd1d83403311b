/*
 * Searches a binary tree of areas for a free place and cuts leaves down to fit. Each node caches
 * the greatest measures left below it, which lets a search turn back early, and an insertion
 * refreshes that cache on its way back up.
 */
#include "image/packer/PackNode.h"

#include <algorithm>
#include <utility>

#include "image/packer/PackerBase.h"

namespace orvex::image::packer {

using base::toolkit::RectangleI;
using base::toolkit::SizeU;

PackNode::Room PackNode::Room::Of(const RectangleI& rect) {
    return {rect.width, rect.height, std::min(rect.width, rect.height)};
}

PackNode::Room PackNode::Room::Greatest(const Room& a, const Room& b) {
    return {std::max(a.width, b.width), std::max(a.height, b.height),
            std::max(a.shorterSide, b.shorterSide)};
}

// A plain comparison would turn the -1 of a full node into a huge unsigned number. For a subtree,
// true means only perhaps: leaves of 100x10 and 30x30 together admit 40x20, which neither can
// hold.
bool PackNode::Room::mayHold(const SizeU& size) const {
    return std::cmp_less_equal(size.width, width) && std::cmp_less_equal(size.height, height) &&
           std::cmp_less_equal(std::min(size.width, size.height), shorterSide);
}

void PackNode::initialize(const RectangleI& rect) {
    _children = {};
    _rect = rect;
    _room = Room::Of(rect);
    _isLeaf = true;
    _hasImage = false;
}

PackNode* PackNode::insert(const SizeU& size) {
    // Must come first: it keeps a taken leaf from being cut and the null children of a dropped
    // node from being used.
    if (!_room.mayHold(size)) {
        return nullptr;
    }
    if (_isLeaf) {
        if (size == SizeU(_rect.width, _rect.height)) {
            _hasImage = true;
            _room = {};
            return this;
        }
        _split(size);
    }
    const auto& [first, second] = _children;
    PackNode* holder = first->insert(size);
    if (!holder) {
        holder = second->insert(size);
    }
    _room = Room::Greatest(first->_room, second->_room);
    return holder;
}

void PackNode::_doremoveReference() {
    _children = {};
    _room = {};
    _isLeaf = false;
}

// For 30x20 in a free 100x60, 70 is left across and 40 down, so the parts are 30x60 and 70x60.
// Inserting into the first part then cuts it into 30x20, an exact fit, and 30x40.
void PackNode::_split(const SizeU& size) {
    const auto [x, y, width, height] = _rect;
    const auto usedWidth = static_cast<int>(size.width);
    const auto usedHeight = static_cast<int>(size.height);
    // The cut leaves the larger remainder in one piece.
    if (width - usedWidth <= height - usedHeight) {
        _children = {_packer->createPackNode({x, y, width, usedHeight}),
                     _packer->createPackNode({x, y + usedHeight, width, height - usedHeight})};
    } else {
        _children = {_packer->createPackNode({x, y, usedWidth, height}),
                     _packer->createPackNode({x + usedWidth, y, width - usedWidth, height})};
    }
    _isLeaf = false;
}

}  // namespace orvex::image::packer
