#include "image/packer/FixedPacker.h"

#include <algorithm>

#include "image/packer/PackNode.h"

namespace orvex::image::packer {

using base::toolkit::RectangleI;
using base::toolkit::SizeU;

namespace {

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
    _spareHalves.clear();
    _released = false;
}

const RectangleI& FixedPacker::pack(const SizeU& size) {
    const SizeU padded = _padded(size);
    std::uint32_t node = kNone;
    if (_nodes.front().mayHold(padded)) {
        node = _released ? _insertClosely(padded) : _insert(0, padded);
    }
    _packed = node != kNone ? _nodes[node].rect : RectangleI::Zero();
    return _packed;
}

bool FixedPacker::hasRoomFor(const SizeU& size) const {
    return _hasRoomFor(0, _padded(size));
}

bool FixedPacker::_hasRoomFor(std::uint32_t index, const SizeU& size) const {
    // A free leaf holds what its room holds; a cut one, what either half does.
    const Node& node = _nodes[index];
    if (!node.mayHold(size)) {
        return false;
    }
    return node.firstChild == kNone || _hasRoomFor(node.firstChild, size) ||
           _hasRoomFor(node.firstChild + 1, size);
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
    const auto [x, y, width, height] = _nodes[index].rect;
    const auto usedWidth = static_cast<int>(size.width);
    const auto usedHeight = static_cast<int>(size.height);
    std::uint32_t first = 0;
    if (_spareHalves.empty()) {
        first = static_cast<std::uint32_t>(_nodes.size());
        _nodes.emplace_back(RectangleI::Zero());
        _nodes.emplace_back(RectangleI::Zero());
    } else {
        first = _spareHalves.back();
        _spareHalves.pop_back();
    }
    // The cut leaves the larger remainder in one piece.
    if (width - usedWidth <= height - usedHeight) {
        _nodes[first] = Node(RectangleI{x, y, width, usedHeight});
        _nodes[first + 1] = Node(RectangleI{x, y + usedHeight, width, height - usedHeight});
    } else {
        _nodes[first] = Node(RectangleI{x, y, usedWidth, height});
        _nodes[first + 1] = Node(RectangleI{x + usedWidth, y, width - usedWidth, height});
    }
    _nodes[index].firstChild = first;
}

std::uint32_t FixedPacker::_insertClosely(const SizeU& size) {
    // The holes that images left behind are filled by what fits them most closely.
    Fit best;
    _findBest(0, size, best);
    if (best.leaf == kNoLeaf) {
        return kNone;
    }
    const RectangleI& leaf = _nodes[best.leaf].rect;
    return _insertAt(0, leaf.x, leaf.y, size);
}

void FixedPacker::_findBest(std::uint32_t index, const SizeU& size, Fit& best) const {
    const Node& node = _nodes[index];
    if (!node.mayHold(size)) {
        return;
    }
    if (node.firstChild != kNone) {
        _findBest(node.firstChild, size, best);
        _findBest(node.firstChild + 1, size, best);
        return;
    }
    // The least that is left over on the shorter side first, then on the longer.
    const int overWidth = node.rect.width - static_cast<int>(size.width);
    const int overHeight = node.rect.height - static_cast<int>(size.height);
    const std::pair fit(std::min(overWidth, overHeight), std::max(overWidth, overHeight));
    if (best.leaf == kNoLeaf || fit < best.over) {
        best = {index, fit};
    }
}

std::uint32_t FixedPacker::_insertAt(std::uint32_t index, int x, int y, const SizeU& size) {
    if (_nodes[index].firstChild == kNone) {
        return _insert(index, size);
    }
    const std::uint32_t first = _nodes[index].firstChild;
    const RectangleI& a = _nodes[first].rect;
    const bool inFirst = x < a.x + a.width && y < a.y + a.height;
    const std::uint32_t holder = _insertAt(inFirst ? first : first + 1, x, y, size);
    Node& node = _nodes[index];
    const Node& c = _nodes[first];
    const Node& b = _nodes[first + 1];
    node.roomWidth = std::max(c.roomWidth, b.roomWidth);
    node.roomHeight = std::max(c.roomHeight, b.roomHeight);
    node.roomShorterSide = std::max(c.roomShorterSide, b.roomShorterSide);
    return holder;
}

void FixedPacker::release(const RectangleI& area) {
    if (area.width > 0 && area.height > 0) {
        _released = true;
        _release(0, area.x, area.y);
    }
}

bool FixedPacker::_release(std::uint32_t index, int x, int y) {
    Node& node = _nodes[index];
    if (node.firstChild == kNone) {
        node = Node(node.rect);
        return true;
    }
    // The halves share the node's area: the point lies in the second unless in the first.
    const std::uint32_t first = node.firstChild;
    const RectangleI& a = _nodes[first].rect;
    const bool inFirst = x < a.x + a.width && y < a.y + a.height;
    const bool freed = _release(inFirst ? first : first + 1, x, y);
    const auto isFreeLeaf = [this](std::uint32_t half) {
        return _nodes[half].firstChild == kNone && _nodes[half].roomWidth != kNoRoom;
    };
    Node& parent = _nodes[index];
    if (freed && isFreeLeaf(first) && isFreeLeaf(first + 1)) {
        parent = Node(parent.rect);
        _spareHalves.push_back(first);
        return true;
    }
    const Node& b = _nodes[first + 1];
    parent.roomWidth = std::max(_nodes[first].roomWidth, b.roomWidth);
    parent.roomHeight = std::max(_nodes[first].roomHeight, b.roomHeight);
    parent.roomShorterSide = std::max(_nodes[first].roomShorterSide, b.roomShorterSide);
    return false;
}

}  // namespace orvex::image::packer
