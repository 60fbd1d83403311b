#include "scene/layer/MapLayers.h"

#include <cmath>

#include "math/algebra/Quaternion.h"
#include "physics/IPhysicsModel.h"
#include "scene/factory/LayerFactory.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"

namespace orvex::scene::layer {

namespace {

std::shared_ptr<IShape> orEmptyShape(const std::shared_ptr<IShape>& shape) {
    return shape ? shape : factory::ShapeFactory::CreateShape();
}

}  // namespace

WtmTerrain2dLayer::WtmTerrain2dLayer() {
    setCheckFrustum(false);
}

void WtmTerrain2dLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const std::shared_ptr<IShape> tile = orEmptyShape(shape);
    _contentTiles.try_emplace(key, tile);

    if (const ITileSystem* tileSystem = _findTileSystem()) {
        const double side = std::ldexp(getTerrain()->getOption().root_size, -key.level);
        tile->setPosition(tileSystem->getTileCenter(key));
        tile->setScale({side, side, 1.0});
        tile->setOrientation(math::Quaterniond::Identity());
        tile->updateTransform();
    }
}

QsmLayer::QsmLayer() {
    setCheckFrustum(false);
}

void QsmLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const ContentTiles::value_type tile(key, orEmptyShape(shape));
    Layer::addShape(tile.first, tile.second);
    _raiseTile(tile.first, *tile.second);
    _dispatchContentEvent(LayerEventType::ContentAdded, tile.first);
}

void QsmLayer::removeShape(const TileKey& key) {
    if (const auto tile = _contentTiles.extract(key)) {
        _dispatchContentEvent(LayerEventType::ContentRemoved, tile.key());
    }
}

void QsmLayer::_raiseTile(const TileKey& key, const IShape& shape) const {
    const ITileSystem* tileSystem = _findTileSystem();
    if (!tileSystem || shape.getMeshes().empty()) {
        return;
    }
    const auto& node = tileSystem->findNode(key);
    const auto& model = shape.getMeshes().front()->getPhysicsModel();
    if (node && model) {
        node->updateHeight(model->getBound()->getMax().z);
    }
}

TerrainOverlayLayer::TerrainOverlayLayer() {
    setCheckFrustum(false);
    Layer::setLayerPolicy(factory::LayerFactory::CreateTerrainOverlayLayer());
}

}  // namespace orvex::scene::layer
