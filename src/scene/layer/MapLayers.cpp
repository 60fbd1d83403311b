/*
 * Puts shapes into the tiles of map layers, through the content table and helpers inherited from
 * the base layer. The two addShape methods work alike: store the shape, fit it to its tile or the
 * tile to it, take the entry out again if that throws, and report a standard exception instead of
 * passing it on. They differ for a key that already has content: the raster layer keeps the old
 * shape, the model layer replaces it.
 */
#include "scene/layer/MapLayers.h"

#include <cmath>
#include <exception>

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

// Lets the callers use the shape without a null test, and gives a tile that has nothing to draw an
// entry all the same.
std::shared_ptr<IShape> orEmptyShape(const std::shared_ptr<IShape>& shape) {
    return shape ? shape : factory::ShapeFactory::CreateShape();
}

}  // namespace

WtmTerrain2dLayer::WtmTerrain2dLayer() {
    setCheckFrustum(false);
}

void WtmTerrain2dLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    try {
        const std::shared_ptr<IShape> tile = orEmptyShape(shape);
        if (!_contentTiles.contains(key)) {
            _noteHeld(key, *tile);
        }
        // True only if this call made the entry, so that a failed placement does not erase content
        // that was there before.
        const bool isAdded = _contentTiles.try_emplace(key, tile).second;
        try {
            if (const ITileSystem* tileSystem = _findTileSystem()) {
                // The side halves with each level: a root size of 1024 at level 3 gives 1024 / 8 =
                // 128, which scales the unit square to the tile.
                const double side = std::ldexp(getTerrain()->getOption().root_size, -key.level);
                tile->setPosition(tileSystem->getTileCenter(key));
                tile->setScale({side, side, 1.0});
                tile->setOrientation(math::Quaterniond::Identity());
                tile->updateTransform();
            }
        } catch (...) {
            if (isAdded) {
                _contentTiles.erase(key);
            }
            throw;
        }
    } catch (const std::exception& error) {
        _reportShapeLeftOut(key, error);
    }
}

QsmLayer::QsmLayer() {
    setCheckFrustum(false);
}

void QsmLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const TileKey tileKey = key;  // The arguments may refer to the very entry that is replaced.
    try {
        const ContentTiles::value_type tile(tileKey, orEmptyShape(shape));
        _putShape(tile.first, tile.second);
        try {
            // The tile is raised before the event goes out, so listeners meet it at its new
            // height. If either step throws, the entry goes.
            _raiseTile(tile.first, *tile.second);
            _dispatchContentEvent(LayerEventType::ContentAdded, tile.first);
        } catch (...) {
            _contentTiles.erase(tile.first);
            throw;
        }
    } catch (const std::exception& error) {
        _reportShapeLeftOut(tileKey, error);
    }
}

void QsmLayer::removeShape(const TileKey& key) {
    // Taking the entry out whole keeps its key alive for the event, even where `key` refers to
    // that entry, and listeners no longer find the content. A key without content raises no event.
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
    // The height comes from the first mesh alone; a tile without a node, or a mesh without a
    // model, is left as it is.
    const auto& model = shape.getMeshes().front()->getPhysicsModel();
    if (node && model) {
        node->updateHeight(model->getBound()->getMax().z);
    }
}

TerrainOverlayLayer::TerrainOverlayLayer() {
    setCheckFrustum(false);
    // The qualified call is needed, because this class's own setLayerPolicy ignores what it is
    // given.
    Layer::setLayerPolicy(factory::LayerFactory::CreateTerrainOverlayLayer());
}

}  // namespace orvex::scene::layer
