#include "scene/layer/VyrLayer.h"

#include <exception>

#include "physics/factory/PhysicsFactory.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/VyrSubLayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/traverser/ShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"

namespace orvex::scene::layer {

namespace {

/// Collects one shape that has nothing to draw, and that a ray hits where it meets the ground.
std::shared_ptr<IShapeCollector> makePlaceholderCollector() {
    using factory::ShapeFactory;
    const auto mesh = ShapeFactory::CreateMesh();
    mesh->addRenderable(ShapeFactory::CreateRenderable());
    mesh->addChunk(ShapeFactory::CreateChunk(physics::bound::BoundType::Largest));
    mesh->setPhysicsModel(physics::factory::PhysicsFactory::CreateXYPlaneModel());
    const auto shape = ShapeFactory::CreateShape();
    shape->addMesh(mesh);

    auto collector = std::make_shared<traverser::ShapeCollector>();
    mesh->extractRenderable(collector.get());
    collector->addShapes(shape);
    return collector;
}

}  // namespace

VyrLayer::VyrLayer()
    : Layer(std::make_shared<traverser::ChosenShapeCollector>()),
      _placeholderCollector(makePlaceholderCollector()) {
    setVisible(true);
    setCheckFrustum(false);
}

VyrLayer::~VyrLayer() {
    for (const auto& [key, shape] : _contentTiles) {
        _withdrawMeshes(key, shape.get());
    }
    for (VyrSubLayer* child : _children) {
        child->_parent = nullptr;
    }
}

void VyrLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    bool isAdded = false;
    try {
        if (!_contentTiles.try_emplace(key, shape).second) {
            return;
        }
        isAdded = true;
        for (const auto& mesh : shape->getMeshes()) {
            if (const auto found = _subLayers.find(mesh->getName()); found != _subLayers.end()) {
                found->second->addMesh(key, shape.get(), mesh.get());
                found->second->addShape(key, shape);
            }
        }
        _dispatchContentEvent(LayerEventType::ContentAdded, key);
    } catch (const std::exception& error) {
        // Where memory runs short, the tile is taken away whole and the layer draws without it.
        if (isAdded) {
            _withdrawMeshes(key, shape.get());
            for (const auto& [name, subLayer] : _subLayers) {
                subLayer->removeShape(key);
            }
            _contentTiles.erase(key);
        }
        _reportShapeLeftOut(key, error);
    }
}

void VyrLayer::removeShape(const TileKey& key) {
    if (const auto tile = _contentTiles.extract(key)) {
        _withdrawMeshes(tile.key(), tile.mapped().get());
        _dispatchContentEvent(LayerEventType::ContentRemoved, tile.key());
    }
}

void VyrLayer::extractVisibleShape(ShapeCollectorTable* table) {
    _chosenInFrame = table->getFrame();
    _collector->reset();
    if (getEnable() && getVisible()) {
        _checkResetTime();
        extractVisibleShape(_collector.get());
        _checkResetTime();
        table->insert(getId(), _placeholderCollector);
    }
}

bool VyrLayer::hasChosenFor(const ShapeCollectorTable& table) const {
    return _chosenInFrame == table.getFrame();
}

void VyrLayer::setCollisionable(bool collisionable) {
    Layer::setCollisionable(collisionable);
    for (const auto& [name, subLayer] : _subLayers) {
        subLayer->setCollisionable(collisionable);
    }
}

void VyrLayer::addSubLayer(IVyrSubLayer* subLayer) {
    _subLayers.try_emplace(subLayer->getId(), subLayer);
    subLayer->setMinLevel(getMinLevel());
    subLayer->setMaxLevel(getMaxLevel());
    if (subLayer->getVyrType() == VyrType::Vector) {
        _lastVectorSubLayerId = subLayer->getId();
    }
}

void VyrLayer::removeSubLayer(const std::string& name) {
    if (const auto found = _subLayers.find(name); found != _subLayers.end()) {
        _subLayers.erase(found);
    }
}

void VyrLayer::_withdrawMeshes(const TileKey& key, IShape* shape) {
    for (VyrSubLayer* child : _children) {
        child->removeMesh(key, shape);
    }
}

void VyrLayer::_forget(const VyrSubLayer* child) {
    std::erase(_children, child);
    std::erase_if(_subLayers, [child](const auto& entry) { return entry.second == child; });
}

}  // namespace orvex::scene::layer
