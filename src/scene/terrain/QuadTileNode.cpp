#include "scene/terrain/QuadTileNode.h"

#include <algorithm>
#include <cmath>

#include "physics/bound/IBoundingVolume.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/QuadTileSystem.h"
#include "scene/traverser/ITileTraverser.h"
#include "view/IRenderView.h"

namespace orvex::scene::terrain {

namespace {

using math::Vector3d;

enum Quadrant { NorthEast, SouthEast, NorthWest, SouthWest };

constexpr Quadrant kCreationOrder[] = {SouthWest, SouthEast, NorthWest, NorthEast};
constexpr Quadrant kUpdateOrder[] = {NorthWest, SouthWest, NorthEast, SouthEast};

/// Tiles above this level are so wide that the height of their content does not show.
constexpr int kTopLevelWithHeight = 8;

/// Outside the view, a tile may grow to this many times the unvisible tile resolution.
constexpr double kUnvisibleTolerance = 2.0;

/// Fine tiles reach at least this many visible tile resolutions around the reference point.
constexpr double kMinDetailRange = 1.5;

}  // namespace

QuadTileNode::QuadTileNode(std::shared_ptr<physics::IBoundingVolume> bound, QuadTileSystem* system)
    : TileNodeBase(std::move(bound)), _system(system) {}

void QuadTileNode::update(const std::shared_ptr<ITileTraverser>& traverser) {
    const std::shared_ptr<ITileNode>& self = *_registration;
    // The change is noted before it is made, so that an update that fails part of the way and is
    // made again still announces it.
    const bool isInFrustum = traverser->enterNode(self);
    if (isInFrustum && !_inFrustum) {
        _system->addCameraInNode(self);
    } else if (!isInFrustum && _inFrustum) {
        _system->addCameraOutNode(self);
    }
    _inFrustum = isInFrustum;
    if (_inFrustum) {
        traverser->addNode(self);
    }

    if (_shouldSplit()) {
        if (_leaf) {
            _makeChildren();
        }
        for (const Quadrant quadrant : kUpdateOrder) {
            _children[quadrant]->update(traverser);
        }
    } else {
        _removeChildren();
        _leaf = true;
        traverser->addLeafNode(self);
    }
}

/// A tile is split while it is both near the reference point and too large on screen.
bool QuadTileNode::_shouldSplit() const {
    const TerrainOption& option = _system->getOption();
    if (getLevel() >= option.max_level ||
        (_inFrustum && getLevel() >= _system->getCurrentLevel())) {
        return false;
    }
    const double wantedPixels = option.unvisible_tile_resolution *
                                (_inFrustum ? option.resolution_ratio : kUnvisibleTolerance);

    const Vector3d northWest(_tileBound.minX, _tileBound.maxY, 0.0);
    const Vector3d northEast(_tileBound.maxX, _tileBound.maxY, 0.0);
    const Vector3d southEast(_tileBound.maxX, _tileBound.minY, 0.0);
    const Vector3d southWest(_tileBound.minX, _tileBound.minY, 0.0);

    // The distance to the nearest corner, in the pixels of this tile's children at that size.
    const view::IRenderView& view = _system->getView();
    const Vector3d& reference = _system->getTerrain()->getReferencePosition();
    const double distance = std::sqrt(
        std::min({reference.distanceSquared(northWest), reference.distanceSquared(northEast),
                  reference.distanceSquared(southEast), reference.distanceSquared(southWest)}));
    const double pixelDistance = 2.0 * wantedPixels * distance / _scale.x;
    const double detailRange = std::max(view.getViewport().getRectangle().getMaxSideLength() * 0.5,
                                        option.visible_tile_resolution * kMinDetailRange);
    if (!(pixelDistance < detailRange)) {
        return false;
    }

    const Vector3d corner = view.project(northEast);
    return corner.distance(view.project(northWest)) > wantedPixels ||
           corner.distance(view.project(southEast)) > wantedPixels;
}

void QuadTileNode::_makeChildren() {
    const double childSide = _scale.x * 0.5;
    const double offset = childSide * 0.5;
    const std::shared_ptr<ITileNode>& self = *_registration;

    // All four are made before any is announced or kept. A node that memory runs out for stays
    // registered, and the next try, which the update makes again, takes it up.
    decltype(_children) children;
    for (const Quadrant quadrant : kCreationOrder) {
        const bool north = quadrant == NorthEast || quadrant == NorthWest;
        const bool east = quadrant == NorthEast || quadrant == SouthEast;
        const bool secondRow = north == _system->rowsGrowNorth();
        const Vector3d center(_position.x + (east ? offset : -offset),
                              _position.y + (north ? offset : -offset), 0.0);
        const TileKey key{getLevel() + 1, 2 * getRow() + secondRow, 2 * getColumn() + east};

        auto child = _system->getNode(center, {childSide, childSide, 1.0}, key, quadrant);
        child->_parent = self;
        child->_bound->extendMaxZ(_bound->getMax().z);
        children[quadrant] = std::move(child);
    }
    ITileSystem::Nodes created;
    for (const Quadrant quadrant : kCreationOrder) {
        created.push_back(children[quadrant]);
    }
    _system->addCreatedNodes(created);
    for (const Quadrant quadrant : kCreationOrder) {
        _children[quadrant] = std::move(children[quadrant]);
    }
    _leaf = false;
}

/// Drops everything below this node, deepest first, and clears the leaf flag of each.
void QuadTileNode::_removeChildren() {
    if (std::exchange(_leaf, false)) {
        return;
    }
    // Announced first, as that is what may run out of memory, so that the tree below goes whole
    // or not at all.
    ITileSystem::Nodes removed;
    _collectDescendants(removed);
    _system->addRemovedNodes(removed);
    _dropChildren();
}

void QuadTileNode::_collectDescendants(ITileSystem::Nodes& nodes) const {
    if (_leaf) {
        return;
    }
    for (const Quadrant quadrant : kCreationOrder) {
        _children[quadrant]->_collectDescendants(nodes);
    }
    for (const Quadrant quadrant : kCreationOrder) {
        nodes.push_back(_children[quadrant]);
    }
}

void QuadTileNode::_dropChildren() {
    for (const Quadrant quadrant : kCreationOrder) {
        if (QuadTileNode& child = *_children[quadrant]; !std::exchange(child._leaf, false)) {
            child._dropChildren();
        }
    }
    for (const Quadrant quadrant : kCreationOrder) {
        const std::shared_ptr<ITileNode> child = std::move(_children[quadrant]);
        _system->removeRegistedNode(child->getKey(), child.get());
    }
}

void QuadTileNode::updateHeight(double height) {
    _bound->extendMaxZ(height);
    if (getLevel() <= kTopLevelWithHeight) {
        return;
    }
    if (const auto parent = getParent()) {
        parent->updateHeight(height);
    }
}

void QuadTileNode::release() {
    for (auto& child : _children) {
        if (child) {
            std::exchange(child, nullptr)->release();
        }
    }
    _leaf = false;
    _parent.reset();
    _system = nullptr;
}

std::shared_ptr<ITileNode> QuadTileNode::getChildren(int index) const {
    return index >= 0 && index < getChildrenCount() ? _children[index] : nullptr;
}

void QuadTileNode::resetForRegisterd() {
    _parent.reset();
    _bound->reset();
}

}  // namespace orvex::scene::terrain
