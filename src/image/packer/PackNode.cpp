#include "image/packer/PackNode.h"

#include <algorithm>
#include <utility>

#include "image/packer/PackerBase.h"

namespace orvex::image::packer {

using base::toolkit::RectangleI;
using base::toolkit::SizeU;

void PackNode::initialize(const RectangleI& rect) {
    _children = {};
    _rect = rect;
    _roomWidth = rect.width;
    _roomHeight = rect.height;
    _isLeaf = true;
    _hasImage = false;
}

PackNode* PackNode::insert(const SizeU& size) {
    if (!_mayHold(size)) {
        return nullptr;
    }
    if (_isLeaf) {
        if (size == SizeU(_rect.width, _rect.height)) {
            _hasImage = true;
            _roomWidth = _roomHeight = kNoRoom;
            return this;
        }
        _split(size);
    }
    const auto& [first, second] = _children;
    PackNode* holder = first->insert(size);
    if (!holder) {
        holder = second->insert(size);
    }
    _roomWidth = std::max(first->_roomWidth, second->_roomWidth);
    _roomHeight = std::max(first->_roomHeight, second->_roomHeight);
    return holder;
}

void PackNode::_doremoveReference() {
    _children = {};
    _roomWidth = _roomHeight = kNoRoom;
    _isLeaf = false;
}

bool PackNode::_mayHold(const SizeU& size) const {
    return std::cmp_less_equal(size.width, _roomWidth) &&
           std::cmp_less_equal(size.height, _roomHeight);
}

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
