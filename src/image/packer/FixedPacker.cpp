/*
 * Places images in a bin by cutting a free area in two until a piece has exactly the image's size,
 * which takes at most two cuts of one leaf. Each node keeps upper bounds on the room below it, so
 * a search skips branches that cannot hold the image, and the bounds are renewed on the way back
 * up.
 */
#include "image/packer/FixedPacker.h"

#include <algorithm>

#include "image/packer/PackNode.h"

namespace orvex::image::packer {

using base::toolkit::RectangleI;
using base::toolkit::SizeU;

namespace {

// Below 0, so `mayHold` turns away even an image with a side of 0.
constexpr int kNoRoom = -1;

}  // namespace

FixedPacker::Node::Node(const RectangleI& area)
    : rect(area),
      roomWidth(area.width),
      roomHeight(area.height),
      roomShorterSide(std::min(area.width, area.height)) {}

FixedPacker::FixedPacker(unsigned int width, unsigned int height) : PackerBase(width, height) {
    _nodes.emplace_back(_root->getRect());
}

void FixedPacker::reset() {
    PackerBase::reset();
    _nodes.clear();
    _nodes.emplace_back(_root->getRect());
}

const RectangleI& FixedPacker::pack(const SizeU& size) {
    const SizeU padded = _padded(size);
    const std::uint32_t node = _nodes.front().mayHold(padded) ? _insert(0, padded) : kNone;
    // A copy, since a later cut may move the nodes.
    _packed = node != kNone ? _nodes[node].rect : RectangleI::Zero();
    return _packed;
}

std::uint32_t FixedPacker::_insert(std::uint32_t index, const SizeU& size) {
    // The caller has seen that the node may hold the image. `_nodes` may grow below, so nodes are
    // named by their index.
    if (_nodes[index].firstChild == kNone) {
        const RectangleI& rect = _nodes[index].rect;
        if (size == SizeU(rect.width, rect.height)) {
            // A taken leaf has no room left, so it is never cut and holds nothing else.
            Node& taken = _nodes[index];
            taken.roomWidth = taken.roomHeight = taken.roomShorterSide = kNoRoom;
            return index;
        }
        _split(index, size);
    }
    const std::uint32_t first = _nodes[index].firstChild;
    // The bounds may come from different leaves, so a branch that passes can still fail: leaves of
    // 10x40 and 20x20 give 20, 40 and 20, which lets in a 20x30 image that neither holds.
    std::uint32_t holder = _nodes[first].mayHold(size) ? _insert(first, size) : kNone;
    if (holder == kNone && _nodes[first + 1].mayHold(size)) {
        holder = _insert(first + 1, size);
    }
    Node& node = _nodes[index];
    const Node& a = _nodes[first];
    const Node& b = _nodes[first + 1];
    node.roomWidth = std::max(a.roomWidth, b.roomWidth);
    node.roomHeight = std::max(a.roomHeight, b.roomHeight);
    node.roomShorterSide = std::max(a.roomShorterSide, b.roomShorterSide);
    return holder;
}

void FixedPacker::_split(std::uint32_t index, const SizeU& size) {
    // Copied, because adding nodes may move the array. A 30x20 image in a 100x50 leaf leaves 70
    // and 30, so the leaf becomes 30x50 and 70x50; the next cut makes 30x20 and 30x30.
    const auto [x, y, width, height] = _nodes[index].rect;
    const auto usedWidth = static_cast<int>(size.width);
    const auto usedHeight = static_cast<int>(size.height);
    const auto first = static_cast<std::uint32_t>(_nodes.size());
    // The cut leaves the larger remainder in one piece.
    if (width - usedWidth <= height - usedHeight) {
        _nodes.emplace_back(RectangleI{x, y, width, usedHeight});
        _nodes.emplace_back(RectangleI{x, y + usedHeight, width, height - usedHeight});
    } else {
        _nodes.emplace_back(RectangleI{x, y, usedWidth, height});
        _nodes.emplace_back(RectangleI{x + usedWidth, y, width - usedWidth, height});
    }
    _nodes[index].firstChild = first;
}

}  // namespace orvex::image::packer
