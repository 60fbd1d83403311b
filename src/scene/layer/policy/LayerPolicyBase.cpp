/*
 * Walks the tiles that a layer holds and hands their shapes to the frame's collector, and gives
 * policies shared steps for asking again and for emptying the layer. The tiles stay in the layer,
 * which is reached through `_layer`, so that must be set before these methods run. One policy here
 * draws and prunes in the same pass, dropping tiles that turn out not to be in view.
 */
#include "scene/layer/policy/LayerPolicyBase.h"

#include "content/IContentManager.h"
#include "content/LoadingOption.h"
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

// Disabling first cancels the requests and empties the layer, so enabling starts with no tile
// held.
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

// Enters the shape whatever its extraction answers, unlike `_collect`, and skips extraction for a
// collector that takes no renderables.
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

// A copy, so that callers can remove tiles while going through the keys.
std::vector<TileKey> LayerPolicyBase::_copyContentKeys() const {
    std::vector<TileKey> keys;
    keys.reserve(_layer->getContentTiles().size());
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        keys.push_back(key);
    }
    return keys;
}

void LayerPolicyBase::_askAgain(TileRequests& requests, const TileKey& key,
                                const std::shared_ptr<RoomClaim>& claim,
                                TileRequests::Callback onShape) {
    if (requests.contains(key)) {
        return;
    }
    content::IContentManager& manager = *_layer->getContentManager();
    content::LoadingOption option = _layer->makeLoadingOption(key);
    option.heldRoom = RoomClaims::heldBy(claim);  // Its reading is built in the room claimed.
    manager.forgetMemoryCache(option.uri);
    // The callback's captures are const, so the claim sits behind a second pointer through which
    // it can be reset. It is let go after `onShape` has run, and also when the answer has no
    // shape.
    auto held = std::make_shared<std::shared_ptr<RoomClaim>>(claim);
    requests.start(manager, option, [onShape = std::move(onShape), held](const auto& answer) {
        if (answer.shape) {
            onShape(answer);
        }
        // What the answer took is held by now.
        held->reset();
    });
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
    // Removal waits until the walk over the tiles has ended, since it changes what is being
    // walked.
    for (const TileKey& key : _removalList) {
        _layer->removeShape(key);
    }
    // Keys left here would remove tiles in a later frame even if they were in view again.
    _removalList.clear();
}

}  // namespace orvex::scene::layer::policy
