#include "scene/layer/VyrSubLayer.h"

#include <algorithm>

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
    _meshesByShape[shape].push_back(mesh);
    _meshesChanged = true;
}

void VyrSubLayer::removeMesh(const TileKey&, IShape* shape) {
    _meshesByShape.erase(shape);
    _meshesChanged = true;
}

void VyrSubLayer::extractVisibleShape(ShapeCollectorTable* table) {
    _collector->reset();
    const ITileSystem* tileSystem = _findTileSystem();
    if (getVisible() && _parent && tileSystem &&
        _parent->getMinLevel() <= tileSystem->getCurrentLevel()) {
        extractVisibleShape(_collector.get());
        table->insert(getId(), _collector);
    }
}

void VyrSubLayer::extractVisibleShape(IShapeCollector* collector) {
    const auto chosen = _getChosenShapes();
    const auto meshesOfChosen = _findMeshesOf(chosen);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (const Meshes* meshes = meshesOfChosen[i]) {
            for (const IMesh* mesh : *meshes) {
                mesh->extractRenderable(collector);
            }
        }
        collector->addShapes(chosen[i]);
    }
}

// A tile's meshes leave every sub-layer when the parent lets go of the tile, so a shape that now
// stands at the address of one that left is never taken for it.
std::span<const VyrSubLayer::Meshes* const> VyrSubLayer::_findMeshesOf(
    std::span<const std::shared_ptr<IShape>> chosen) {
    const bool sameChoice =
        std::ranges::equal(chosen, _lastChosen, {}, &std::shared_ptr<IShape>::get);
    if (!std::exchange(_meshesChanged, false) && sameChoice) {
        return _meshesOfLastChosen;
    }
    _lastChosen.clear();
    _meshesOfLastChosen.clear();
    for (const auto& shape : chosen) {
        const auto found = _meshesByShape.find(shape.get());
        _lastChosen.push_back(shape.get());
        _meshesOfLastChosen.push_back(found != _meshesByShape.end() ? &found->second : nullptr);
    }
    return _meshesOfLastChosen;
}

std::span<const std::shared_ptr<IShape>> VyrSubLayer::_getChosenShapes() const {
    if (!_parent) {
        return {};
    }
    return _parent->getShapeCollector()->getShapes();
}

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
