/*
 * Splits and merges the tiles of the sphere as the view changes, and reports each change to the
 * tile system and the traverser. `update` runs down from a root: the traverser decides whether a
 * tile is in view, a tile in view that is coarser than the lens's level gets four children, and
 * any other tile merges. The registry and the parent's slots own a node, while its link back to
 * the parent is weak, so the two form no ownership cycle.
 */
#include "panorama/scene/terrain/PanoramaSphereTileNode.h"

#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"
#include "panorama/scene/terrain/PanoramaSphereTileSystem.h"
#include "physics/bound/IBoundingVolume.h"
#include "scene/traverser/ITileTraverser.h"

namespace orvex::scene::terrain {

PanoramaSphereTileNode::PanoramaSphereTileNode(std::shared_ptr<physics::IBoundingVolume> bound,
                                               PanoramaSphereTileSystem* tileSystem)
    : TileNodeBase(std::move(bound)), _tileSystem(tileSystem) {}

void PanoramaSphereTileNode::initialize(const math::Vector3d& position, const math::Vector3d& size,
                                        const std::string& panoId, int level, int row, int column,
                                        int childIndex) {
    // `update` compares against this flag, so a child placed again by a split is reported only if
    // its state differs from the one it had before the merge.
    const bool wasInside = _inFrustum;
    TileNodeBase::initialize(position, size, level, row, column, childIndex);
    _inFrustum = wasInside;
    _panoId = panoId;
}

void PanoramaSphereTileNode::setBound(std::shared_ptr<physics::bound::IBoundingVolume> bound) {
    _bound = std::move(bound);
}

// A merge leaves the slots filled, so a leaf can still return children here. A slot never filled,
// or since cleared, gives null.
std::shared_ptr<ITileNode> PanoramaSphereTileNode::getChildren(int index) const {
    if (index < 0 || index >= kChildren) {
        return nullptr;
    }
    return _children[static_cast<std::size_t>(index)];
}

void PanoramaSphereTileNode::update(const std::shared_ptr<ITileTraverser>& traverser) {
    // A node whose key has left the registry stops here, and its children are not visited either.
    const std::shared_ptr<PanoramaSphereTileNode> self = _tileSystem->getRegisteredNode(getKey());
    if (!self) {
        return;
    }
    const bool wasInside = _inFrustum;
    const bool inside = traverser->enterNode(self);
    _inFrustum = inside;
    if (inside != wasInside) {
        if (inside) {
            _tileSystem->addCameraInNodeIndex(getKey());
        } else {
            _tileSystem->addCameraOutNodeIndex(getKey());
        }
    }
    if (inside) {
        traverser->addNode(self);
    }
    if (inside && getLevel() < _tileSystem->getCurrentLevel()) {
        if (_leaf) {
            _makeChildren();
        }
        // Children made just above are updated in the same pass, so a split reaches its new leaves
        // at once.
        for (const auto& child : _children) {
            if (child) {
                child->update(traverser);
            }
        }
    } else if (!_leaf) {
        // The flag is set after the call, because `_removeChildren` returns at once on a leaf.
        _removeChildren();
        _leaf = true;
    }
    // Tiles out of view arrive here too: `addNode` gets only what is in view, `addLeafNode` every
    // unsplit tile.
    if (_leaf) {
        traverser->addLeafNode(self);
    }
}

void PanoramaSphereTileNode::_makeChildren() {
    const std::shared_ptr<PanoramaSphereTileNode> self = _tileSystem->getRegisteredNode(getKey());
    for (int i = 0; i < kChildren; ++i) {
        // Each step down doubles the row and the column: tile 5 of row 2 at level 1 has, for `i` =
        // 3, the child in row 5, column 11 of level 2.
        const TileKey key{getLevel() + 1, 2 * getRow() + i / 2, 2 * getColumn() + i % 2};
        auto child = _tileSystem->getNode(key, i);
        child->setParent(self);
        _tileSystem->addCreatedNode(child);
        _children[static_cast<std::size_t>(i)] = std::move(child);
    }
    _leaf = false;
}

void PanoramaSphereTileNode::_removeChildren() {
    if (_leaf) {
        return;
    }
    for (const auto& child : _children) {
        if (child) {
            // Goes depth first, so deeper tiles are reported as removed before the tile that holds
            // them.
            child->_removeChildren();
            child->_leaf = true;
            _tileSystem->addRemovedNode(child);
        }
    }
}

void PanoramaSphereTileNode::release() {
    for (auto& child : _children) {
        if (child) {
            child->release();
            child.reset();
        }
    }
    _leaf = false;
    _parent.reset();
    // `update` reads this pointer unchecked, so a released node must not be updated.
    _tileSystem = nullptr;
}

void PanoramaSphereTileNode::correctPosition(const math::Vector3d& position) {
    for (const auto& child : _children) {
        if (child) {
            child->correctPosition(position);
        }
    }
    // The bound is moved by the difference, not to the new position, so the old one must be kept
    // before it is overwritten.
    const math::Vector3d old = _position;
    _position = position;
    updateTransform();
    math::Matrix4d move;
    math::Matrix4d::BuildTransform(move, position - old, math::Quaterniond::Identity(),
                                   math::Vector3d(1, 1, 1));
    _bound->transform(move);
}

void PanoramaSphereTileNode::resetForRegistered() {
    if (const auto parent = _parent.lock()) {
        // `_childIndex` is still that of the old place, so this has to run before `initialize`
        // overwrites it.
        parent->clearChild(_childIndex);
    }
    _parent.reset();
    _bound->reset();
}

}  // namespace orvex::scene::terrain
