#include "scene/layer/policy/LayerPolicyBase.h"

#include "content/IContentManager.h"
#include "content/LoadingOption.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/PictureMemory.h"
#include "scene/factory/LayerFactory.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/IShapeCollector.h"

namespace orvex::scene::layer::policy {

LayerPolicyBase::LayerPolicyBase(const LayerPolicyOption& option) : _option(option) {
    _option.animator = option.animator ? option.animator->clone()
                                       : factory::LayerFactory::CreateEmptyShapeAnimator();
}

void LayerPolicyBase::extractVisibleShape(IShapeCollector* collector) {
    if (!_layer->getVisible()) {
        return;
    }
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        _collect(shape, collector);
    }
}

void LayerPolicyBase::reset() {
    disable();
    enable();
}

bool LayerPolicyBase::_collect(const std::shared_ptr<IShape>& shape, IShapeCollector* collector) {
    const bool inView = shape->extractScene(collector);
    if (inView) {
        collector->addShapes(shape);
    }
    return inView;
}

void LayerPolicyBase::_collectAlways(const std::shared_ptr<IShape>& shape,
                                     IShapeCollector* collector) {
    if (collector->takesRenderables()) {
        shape->extractScene(collector);
    }
    collector->addShapes(shape);
}

ITileSystem& LayerPolicyBase::_getTileSystem() const {
    return *_layer->getTerrain()->getTileSystem();
}

const ITileTraverser& LayerPolicyBase::_getTraverser() const {
    return *_layer->getTerrain()->getTraverser();
}

int LayerPolicyBase::_getCurrentLevel() const {
    return _getTileSystem().getCurrentLevel();
}

std::vector<TileKey> LayerPolicyBase::_copyContentKeys() const {
    std::vector<TileKey> keys;
    keys.reserve(_layer->getContentTiles().size());
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        keys.push_back(key);
    }
    return keys;
}

void LayerPolicyBase::_askAgain(TileRequests& requests, const TileKey& key,
                                TileRequests::Callback onShape) {
    if (requests.contains(key)) {
        return;
    }
    content::IContentManager& manager = *_layer->getContentManager();
    const content::LoadingOption option = _layer->makeLoadingOption(key);
    manager.forgetMemoryCache(option.uri);
    requests.start(
        manager, option,
        [onShape = std::move(onShape), claim = _claimRoomLackedBy(key)](const auto& answer) {
            if (answer.shape) {
                onShape(answer);
            }
        });
}

std::shared_ptr<const void> LayerPolicyBase::_claimRoomLackedBy(const TileKey& key) const {
    const auto& tiles = _layer->getContentTiles();
    const auto tile = tiles.find(key);
    if (tile == tiles.end() || !tile->second || tile->second->getShortfall().isWhole()) {
        return nullptr;
    }
    struct Claims {
        base::concurrency::MemoryBudget::Share meshes;
        base::concurrency::MemoryBudget::Share pictures;
    };
    const node::shape::RoomShortfall& lacked = tile->second->getShortfall();
    return std::make_shared<const Claims>(
        Claims{.meshes = graphics::buffer::MeshMemory::process().claim(lacked.meshBytes),
               .pictures = image::PictureMemory::process().claim(lacked.pictureBytes)});
}

void LayerPolicyBase::_removeAllContent() {
    for (const TileKey& key : _copyContentKeys()) {
        _layer->removeShape(key);
    }
}

void AutoRemoveUnvisibleContent::extractVisibleShape(IShapeCollector* collector) {
    if (_isBelowMinLevel()) {
        _layer->setEnable(false);
    }
    collector->checkFrustum(true);
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        if (!_collect(shape, collector)) {
            _removalList.push_back(key);
        }
    }
    for (const TileKey& key : _removalList) {
        _layer->removeShape(key);
    }
    _removalList.clear();
}

}  // namespace orvex::scene::layer::policy
