/*
 * Draws the meshes filed here whose shapes the parent layer has chosen. Meshes are filed by shape
 * as tiles come, and extraction looks up each shape that the parent's collector holds, so the
 * parent has to choose first in a frame. Entering the table and filling the collector can be done
 * in one call, or claimed first and filled later.
 */
#include "scene/layer/VyrSubLayer.h"

#include "math/algebra/Vector3.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "scene/layer/VyrLayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/IShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"

namespace orvex::scene::layer {

VyrSubLayer::VyrSubLayer(VyrLayer& parent) : _parent(&parent) {
    parent._children.push_back(this);
    setVisible(true);
    setCheckFrustum(false);
}

VyrSubLayer::~VyrSubLayer() {
    if (_parent) {
        _parent->_forget(this);
    }
}

IVyrLayer* VyrSubLayer::getVyrLayer() const {
    return _parent;
}

void VyrSubLayer::addMesh(const TileKey&, IShape* shape, IMesh* mesh) {
    // These are bare pointers that keep nothing alive; the parent withdraws them before it drops
    // the tile's shape.
    _meshesByShape[shape].push_back(mesh);
}

void VyrSubLayer::removeMesh(const TileKey&, IShape* shape) {
    _meshesByShape.erase(shape);
}

void VyrSubLayer::extractVisibleShape(ShapeCollectorTable* table) {
    if (_enter(table)) {
        extractVisibleShape(_collector.get());
    }
}

bool VyrSubLayer::claimVisibleShape(ShapeCollectorTable* table) {
    // Without a choice by the parent for this frame, nothing is put off: the collector is filled
    // at once from what the parent holds.
    if (!_parent || !_parent->hasChosenFor(*table)) {
        extractVisibleShape(table);
        return false;
    }
    // True means that the collector is in the table but still empty, so `fillVisibleShape` must
    // follow.
    return _enter(table);
}

void VyrSubLayer::fillVisibleShape() {
    extractVisibleShape(_collector.get());
}

bool VyrSubLayer::_enter(ShapeCollectorTable* table) {
    // Emptied before the checks, so that a sub-layer that is not drawn keeps no shapes of an
    // earlier frame.
    _collector->reset();
    const ITileSystem* tileSystem = _findTileSystem();
    if (getVisible() && _parent && tileSystem &&
        _parent->getMinLevel() <= tileSystem->getCurrentLevel()) {
        table->insert(getId(), _collector);
        return true;
    }
    return false;
}

void VyrSubLayer::extractVisibleShape(IShapeCollector* collector) {
    for (const auto& shape : _getChosenShapes()) {
        if (const auto meshes = _meshesByShape.find(shape.get()); meshes != _meshesByShape.end()) {
            for (const IMesh* mesh : meshes->second) {
                mesh->extractRenderable(collector);
            }
        }
        collector->addShapes(shape);
    }
}

std::span<const std::shared_ptr<IShape>> VyrSubLayer::_getChosenShapes() const {
    if (!_parent) {
        return {};
    }
    return _parent->getShapeCollector()->getShapes();
}

// Without a tile system or a physics model the mesh is still filed, and only the node's height is
// left alone.
void RasterMeshSubLayer::addMesh(const TileKey& key, IShape* shape, IMesh* mesh) {
    VyrSubLayer::addMesh(key, shape, mesh);
    const ITileSystem* tileSystem = _findTileSystem();
    if (!tileSystem || !mesh->getPhysicsModel()) {
        return;
    }
    if (const auto& node = tileSystem->findNodeOrParent(key)) {
        node->updateHeight(mesh->getPhysicsModel()->getBound()->getMax().z);
    }
}

}  // namespace orvex::scene::layer
