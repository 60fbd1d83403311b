/*
 * Builds a binary tree of boxes over the points of a line, and walks it to collect the stretches
 * that a frustum meets. build cuts the pieces into leaves along the line, then joins neighbours in
 * pairs up to one root, so a walk over the children yields the stretches in line order. Nodes are
 * made through the virtual _createNode, which keeps a tree to one class. The terrain variant
 * changes the top of a box just before it is tested.
 */
#include "geometry/line/bound/PolylineBoundNode.h"

#include <cmath>

#include "math/intersection/Intersection.h"
#include "scene/terrain/ITerrain.h"

namespace orvex::geometry::line::bound {

namespace {

/// Leaf boxes reach this far past their points on the ground.
constexpr double kMargin = 1.0;
constexpr double kLeafTop = 1.0;

}  // namespace

PolylineBoundNode::PolylineBoundNode(const math::Vector3d& min, const math::Vector3d& max)
    : _bound(min, max) {}

PolylineBoundNode::~PolylineBoundNode() {
    PolylineBoundNode::reset();
}

void PolylineBoundNode::reset() {
    _bound = {};
    _children.clear();
}

void PolylineBoundNode::build(const std::vector<math::Vector2d>& points,
                              const std::vector<Range>& ranges, std::int32_t leafSize) {
    std::vector<std::shared_ptr<PolylineBoundNode>> nodes;
    math::Vector2d min = math::Vector2d::Largest();
    math::Vector2d max = math::Vector2d::Smallest();
    auto leaf = _createTyped();
    leaf->_isLeaf = true;
    // Leaf ranges number the points as if the pieces lay end to end. This differs from indices
    // into points where ranges overlap or leave gaps: for ranges 0-4 and 4-8, the second piece is
    // numbered 5-9.
    std::int32_t offset = 0;
    std::int32_t counter = 0;
    std::int32_t pendingFirst = 0;

    const auto startLeaf = [&](const math::Vector2d& point) {
        leaf = _createTyped();
        leaf->_isLeaf = true;
        min = point;
        max = point;
        counter = 0;
    };
    for (std::uint32_t piece = 0; piece < ranges.size(); ++piece) {
        const auto [a, b] = ranges[piece];
        // A skipped piece takes no numbers, but later pieces keep their index in ranges.
        if (a > b) {
            continue;
        }
        for (std::int32_t k = 0; k <= b - a; ++k) {
            _extendPoint(&min, &max, points.at(a + k));
            ++counter;
            // No leaf is closed just before a piece's last point, which would be left alone.
            if (counter >= leafSize && a + k != b - 1) {
                // With a leafSize of 3, points 0 to 6 give the leaves 0-2 and 3-6: point 5 would
                // have closed a leaf, but it is the last but one.
                leaf->_setLine({pendingFirst, offset + k}, piece, min, max);
                nodes.push_back(leaf);
                // The next box starts from the last point of this leaf, so it also covers the
                // segment between the two leaves.
                startLeaf(points[a + k]);
                pendingFirst = offset + k + 1;
            }
        }
        offset += b - a + 1;
        // The counter is zero here when the piece's last point has just closed a leaf.
        if (counter > 0) {
            leaf->_setLine({pendingFirst, offset - 1}, piece, min, max);
            nodes.push_back(leaf);
            startLeaf(points[b]);
            pendingFirst = offset;
        }
    }

    if (nodes.empty()) {
        return;
    }
    // A single leaf needs no parent, so the root itself becomes that leaf.
    if (nodes.size() == 1) {
        _lines = nodes.front()->_lines;
        _bound = nodes.front()->_bound;
        _isLeaf = true;
        return;
    }
    // Five leaves become 3 nodes, then 2, then 1; an odd one out gets a parent of its own.
    while (nodes.size() > 1) {
        std::vector<std::shared_ptr<PolylineBoundNode>> parents;
        parents.reserve((nodes.size() + 1) / 2);
        for (std::size_t i = 0; i < nodes.size(); i += 2) {
            auto parent = _createTyped();
            for (std::size_t j = i; j < std::min(i + 2, nodes.size()); ++j) {
                parent->_bound.expand(nodes[j]->_bound);
                parent->_children.push_back(std::move(nodes[j]));
            }
            parents.push_back(std::move(parent));
        }
        nodes = std::move(parents);
    }
    _children = std::move(nodes.front()->_children);
    _bound.expand(nodes.front()->_bound);
    _isLeaf = false;
}

void PolylineBoundNode::extractVisibleLines(VisibleLines* visible,
                                            const math::Frustumd& frustum) const {
    // Has to come first, since the tests below use the box that it may change.
    _prepareBound();
    if (_bound.isEmpty() || !math::Intersectiond::Intersect(frustum, _bound)) {
        return;
    }
    for (const auto& child : _children) {
        child->extractVisibleLines(visible, frustum);
    }
    if (_isLeaf) {
        for (const auto& [piece, range] : _lines) {
            (*visible)[piece].push_back(range);
        }
    }
}

// A box of 10 by 4 with a minSize of 3 is cut along x to 5 and to 2.5, then along y to 2, which
// gives eight leaves. Equal sides are cut along y.
void PolylineBoundNode::_buildPartition(double minSize) {
    const math::Vector3d extent = _bound.max - _bound.min;
    if (minSize >= std::abs(extent.x) && minSize >= std::abs(extent.y)) {
        _isLeaf = true;
        return;
    }
    const bool alongX = std::abs(extent.x) > std::abs(extent.y);
    math::Vector3d lowerMax(_bound.max.x, _bound.max.y, kLeafTop);
    math::Vector3d upperMin(_bound.min.x, _bound.min.y, 0.0);
    if (alongX) {
        lowerMax.x = upperMin.x = (_bound.min.x + _bound.max.x) * 0.5;
    } else {
        lowerMax.y = upperMin.y = (_bound.min.y + _bound.max.y) * 0.5;
    }
    _children.resize(2);
    _children[0] = std::static_pointer_cast<PolylineBoundNode>(
        _createNode({_bound.min.x, _bound.min.y, 0.0}, lowerMax));
    _children[1] = std::static_pointer_cast<PolylineBoundNode>(
        _createNode(upperMin, {_bound.max.x, _bound.max.y, kLeafTop}));
    _isLeaf = false;
    for (const auto& child : _children) {
        child->_buildPartition(minSize);
    }
}

std::shared_ptr<IPolylineBoundNode> PolylineBoundNode::_createNode() const {
    return std::make_shared<PolylineBoundNode>();
}

std::shared_ptr<IPolylineBoundNode> PolylineBoundNode::_createNode(
    const math::Vector3d& min, const math::Vector3d& max) const {
    return std::make_shared<PolylineBoundNode>(min, max);
}

// The cast is unchecked, so an override of _createNode must return a PolylineBoundNode or a class
// derived from it.
std::shared_ptr<PolylineBoundNode> PolylineBoundNode::_createTyped() const {
    return std::static_pointer_cast<PolylineBoundNode>(_createNode());
}

void PolylineBoundNode::_setLine(const Range& range, std::uint32_t pieceIndex,
                                 const math::Vector2d& min, const math::Vector2d& max) {
    _lines[pieceIndex] = range;
    _bound = {{min.x - kMargin, min.y - kMargin, 0.0},
              {max.x + kMargin, max.y + kMargin, kLeafTop}};
}

void PolylineBoundNode::_extendPoint(math::Vector2d* min, math::Vector2d* max,
                                     const math::Vector2d& point) {
    min->x = std::min(min->x, point.x);
    min->y = std::min(min->y, point.y);
    max->x = std::max(max->x, point.x);
    max->y = std::max(max->y, point.y);
}

std::shared_ptr<IPolylineBoundNode> PolylineBound3dNode::_createNode() const {
    return std::make_shared<PolylineBound3dNode>(_terrain);
}

std::shared_ptr<IPolylineBoundNode> PolylineBound3dNode::_createNode(
    const math::Vector3d& min, const math::Vector3d& max) const {
    return std::make_shared<PolylineBound3dNode>(min, max, _terrain);
}

// Asks for the height at each query, so the tree need not be rebuilt when the terrain's highest
// point changes. It writes to the box although the query is const.
void PolylineBound3dNode::_prepareBound() const {
    _bound.max.z = _terrain.getMaxHeight();
}

}  // namespace orvex::geometry::line::bound
