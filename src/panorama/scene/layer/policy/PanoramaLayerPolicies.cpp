#include "panorama/scene/layer/policy/PanoramaLayerPolicies.h"

#include <algorithm>

#include "base/command/ICommand.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "panorama/scene/layer/PanoramaLayer.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "panorama/scene/terrain/PanoramaSphereTileNode.h"
#include "panorama/scene/terrain/PanoramaSphereTileSystem.h"
#include "scene/layer/ILayer.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/ITileTraverser.h"

namespace orvex::scene::layer::policy {

namespace {

using content::LoadingPriority;
using terrain::PanoramaSphereTerrain;
using terrain::TileSystemEventType;

const std::string kNoPanorama = "0";

const PanoramaSphereTerrain* sphereTerrainOf(const ILayer* layer) {
    return layer ? dynamic_cast<const PanoramaSphereTerrain*>(layer->getTerrain().get()) : nullptr;
}

}  // namespace

void PanoramaPolicyBase::disable() {
    _listener.reset();
    _cancelAll();
}

void PanoramaPolicyBase::reset() {
    if (!_listener) {
        enable();
    }
    _cancelAll();
}

void PanoramaPolicyBase::_cancelAll() {
    for (const auto& [node, command] : _pending) {
        if (command) {
            command->cancel();
        }
    }
    _pending.clear();
}

void PanoramaPolicyBase::_send(const std::shared_ptr<ITileNode>& node,
                               const content::LoadingOption& option,
                               content::ContentCallback callback) {
    const auto& contents = _layer->getContentManager();
    if (!contents || option.uri.text.empty()) {
        return;
    }
    // A picture that the server fails to give for a while is asked for again for as long as it
    // is pending here, which is as long as it is wanted.
    content::LoadingOption request = option;
    request.retriesPassingFailures = true;
    request.retriesUnreadAnswers = true;
    // The place is made first, so that a request sent is always one that can be cancelled.
    auto& command = _pending[node];
    try {
        command = contents->load(request, std::move(callback));
    } catch (...) {
        _pending.erase(node);
        throw;
    }
}

bool PanoramaPolicyBase::onRoomForShape(const TileKey& key,
                                        const std::shared_ptr<RoomClaim>& claim) {
    try {
        return _askAgain(key, claim);
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "tile %d/%d/%d of layer %s could not be asked for: %s",
                          key.level, key.row, key.column, _layer->getId().c_str(), error.what());
        return false;
    }
}

bool PanoramaPolicyBase::_sendAgain(const std::shared_ptr<ITileNode>& node,
                                    const content::LoadingOption& option,
                                    const std::shared_ptr<RoomClaim>& claim,
                                    content::ContentCallback callback) {
    const auto& contents = _layer->getContentManager();
    if (!contents || option.uri.text.empty()) {
        return false;
    }
    contents->forgetMemoryCache(option.uri);
    auto held = std::make_shared<std::shared_ptr<RoomClaim>>(claim);
    _send(node, option,
          [held, callback = std::move(callback)](const std::shared_ptr<content::IObject>& result) {
              callback(result);
              // What the answer took is held by now.
              held->reset();
          });
    return true;
}

std::shared_ptr<ITileNode> PanoramaPolicyBase::_wantedAgain(const TileKey& key) const {
    const auto& tiles = _layer->getContentTiles();
    const auto held = tiles.find(key);
    if (held == tiles.end() || !held->second || held->second->getShortfall().isWhole()) {
        return nullptr;
    }
    const ITileSystem* tileSystem =
        _layer->getTerrain() ? _layer->getTerrain()->getTileSystem().get() : nullptr;
    std::shared_ptr<ITileNode> node = tileSystem ? tileSystem->findNode(key) : nullptr;
    return node && !_isPending(node) ? node : nullptr;
}

void PanoramaPolicyBase::_reportLeftOut(const std::shared_ptr<ITileNode>& node,
                                        const std::exception& error) const {
    const TileKey& key = node->getKey();
    common::log2Error(common::kCoreTag, "tile %d/%d/%d of layer %s could not be asked for: %s",
                      key.level, key.row, key.column, _layer->getId().c_str(), error.what());
}

bool PanoramaPolicyBase::_copyCreatedNodes(std::vector<std::shared_ptr<ITileNode>>& created) const {
    try {
        created = _getTileSystem().getCreatedNode();
        return true;
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the new tiles of layer %s could not be asked for: %s",
                          _layer->getId().c_str(), error.what());
        return false;
    }
}

const std::string& PanoramaPolicyBase::_currentPanoramaId() const {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(_layer);
    return terrain ? terrain->getPanoramaId() : kNoPanorama;
}

void PanoramaPreviewLayerPolicy::enable() {
    if (!_layer || !_layer->getTerrain() || !_layer->getTerrain()->getTileSystem()) {
        return;
    }
    _listener = _layer->getTerrain()->getTileSystem()->subscribe(
        TileSystemEventType::PreviewCreated,
        [this](const base::event::Event& event,
               const std::shared_ptr<base::object::IObject>& node) {
            onPreviewNodeCreated(event, node);
        });
}

void PanoramaPreviewLayerPolicy::onPreviewNodeCreated(
    const base::event::Event&, const std::shared_ptr<base::object::IObject>& object) {
    if (auto node = std::dynamic_pointer_cast<ITileNode>(object)) {
        _load(node);
    }
}

void PanoramaPreviewLayerPolicy::askAgain() {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(_layer);
    const auto* tiles =
        terrain
            ? dynamic_cast<const terrain::PanoramaSphereTileSystem*>(terrain->getTileSystem().get())
            : nullptr;
    if (!tiles || !tiles->getPreviewNode() || _currentPanoramaId() == kNoPanorama) {
        return;
    }
    const std::shared_ptr<ITileNode> node = tiles->getPreviewNode();
    try {
        _load(node);
    } catch (const std::exception& error) {
        _reportLeftOut(node, error);
    }
}

void PanoramaPreviewLayerPolicy::_load(const std::shared_ptr<ITileNode>& node) {
    if (_isPending(node)) {
        return;
    }
    const auto& tiles = _layer->getContentTiles();
    const auto shown = tiles.find(node->getKey());
    if (shown != tiles.end() && shown->second && shown->second->getName() == _currentPanoramaId()) {
        return;
    }
    content::LoadingOption option = _layer->makeLoadingOption({0, 0, 0});
    option.priority = LoadingPriority::High;
    _send(node, option, onLoadingComplete(node, _currentPanoramaId()));
}

bool PanoramaPreviewLayerPolicy::_askAgain(const TileKey& key,
                                           const std::shared_ptr<RoomClaim>& claim) {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(_layer);
    const auto* tiles =
        terrain
            ? dynamic_cast<const terrain::PanoramaSphereTileSystem*>(terrain->getTileSystem().get())
            : nullptr;
    const std::shared_ptr<ITileNode> node = tiles ? tiles->getPreviewNode() : nullptr;
    const auto& held = _layer->getContentTiles();
    const auto shown = held.find(key);
    // Only the stand-in of the panorama shown is wanted again.
    if (!node || node->getKey() != key || _isPending(node) || shown == held.end() ||
        !shown->second || shown->second->getShortfall().isWhole() ||
        shown->second->getName() != _currentPanoramaId()) {
        return false;
    }
    content::LoadingOption option = _layer->makeLoadingOption({0, 0, 0});
    option.priority = LoadingPriority::High;
    return _sendAgain(node, option, claim, onLoadingComplete(node, _currentPanoramaId()));
}

content::ContentCallback PanoramaPreviewLayerPolicy::onLoadingComplete(
    const std::shared_ptr<ITileNode>& node, const std::string& panoId) {
    return [this, node, panoId](const std::shared_ptr<content::IObject>& result) {
        if (_currentPanoramaId() == panoId) {
            _layer->addShape(node->getKey(), std::dynamic_pointer_cast<IShape>(result));
        }
        _pending.erase(node);
    };
}

void PanoramaTileLayerPolicy::enable() {
    if (!_layer || !_layer->getTerrain() || !_layer->getTerrain()->getTileSystem()) {
        return;
    }
    _listener = _layer->getTerrain()->getTileSystem()->subscribe(TileSystemEventType::Created,
                                                                 [this] { onNodeEvent(); });
}

void PanoramaTileLayerPolicy::onNodeEvent() {
    const auto& visible = _getTraverser().getVisibleNodes();
    const int current = _getTileSystem().getCurrentLevel();
    ITileSystem::Nodes created;
    if (!_copyCreatedNodes(created)) {
        return;
    }
    for (const auto& node : created) {
        const bool now =
            node->getLevel() == current && std::ranges::find(visible, node) != visible.end();
        // A tile whose request memory runs out for is left out of this panorama alone, as one
        // whose download failed is.
        try {
            _load(node, now ? LoadingPriority::High : LoadingPriority::Normal);
        } catch (const std::exception& error) {
            _reportLeftOut(node, error);
        }
    }
}

void PanoramaTileLayerPolicy::_load(const std::shared_ptr<ITileNode>& node,
                                    LoadingPriority priority) {
    if (_isPending(node) || _hasContent(node->getKey())) {
        return;
    }
    content::LoadingOption option = _layer->makeLoadingOption(node->getKey());
    option.priority = priority;
    _send(node, option, onLoadingComplete(node, _currentPanoramaId()));
}

bool PanoramaTileLayerPolicy::_askAgain(const TileKey& key,
                                        const std::shared_ptr<RoomClaim>& claim) {
    const std::shared_ptr<ITileNode> node = _wantedAgain(key);
    const auto shown = _layer->getContentTiles().find(key);
    // A tile of the panorama being left is not wanted again.
    if (!node || shown->second->getName() != _currentPanoramaId()) {
        return false;
    }
    content::LoadingOption option = _layer->makeLoadingOption(key);
    option.priority = _priorityOf(node);
    return _sendAgain(node, option, claim, onLoadingComplete(node, _currentPanoramaId()));
}

LoadingPriority PanoramaTileLayerPolicy::_priorityOf(const std::shared_ptr<ITileNode>& node) const {
    const auto& visible = _getTraverser().getVisibleNodes();
    const bool now = node->getLevel() == _getTileSystem().getCurrentLevel() &&
                     std::ranges::find(visible, node) != visible.end();
    return now ? LoadingPriority::High : LoadingPriority::Normal;
}

content::ContentCallback PanoramaTileLayerPolicy::onLoadingComplete(
    const std::shared_ptr<ITileNode>& node, const std::string& panoId) {
    return [this, node, panoId](const std::shared_ptr<content::IObject>& result) {
        if (_currentPanoramaId() == panoId) {
            _layer->addShape(node->getKey(), std::dynamic_pointer_cast<IShape>(result));
        }
        _pending.erase(node);
    };
}

void PanoramaTileLayerPolicy::extractVisibleShape(IShapeCollector* collector) {
    if (!_layer->getVisible()) {
        return;
    }
    for (const ContentTiles* tiles : {&_layer->getPrevContentTiles(), &_layer->getContentTiles()}) {
        for (const auto& [key, shape] : *tiles) {
            _collect(shape, collector);
        }
    }
    if (auto* sorting = dynamic_cast<traverser::PanoramaTileShapeCollector*>(collector)) {
        sorting->sort();
    }
}

void PanoramaMaskingLayerPolicy::enable() {
    if (!_layer || !_layer->getTerrain() || !_layer->getTerrain()->getTileSystem()) {
        return;
    }
    _listener = _layer->getTerrain()->getTileSystem()->subscribe(TileSystemEventType::Created,
                                                                 [this] { onNodeEvent(); });
}

void PanoramaMaskingLayerPolicy::onNodeEvent() {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(_layer);
    const auto& info = terrain ? terrain->getCurrentPanoramaInfo() : nullptr;
    if (!info || !info->getShotTool()) {
        return;
    }
    ITileSystem::Nodes created;
    if (!_copyCreatedNodes(created)) {
        return;
    }
    for (const auto& node : created) {
        if (!_hasContent(node->getKey())) {
            try {
                _load(node, LoadingPriority::Low);
            } catch (const std::exception& error) {
                _reportLeftOut(node, error);
            }
        }
    }
}

void PanoramaMaskingLayerPolicy::_load(const std::shared_ptr<ITileNode>& node,
                                       LoadingPriority priority) {
    const TileKey key = node->getKey();
    if (key.level != 1 || _isPending(node) || _hasContent(key) || key.row >= kMaskedRows) {
        return;
    }
    content::LoadingOption option = _maskRequest(key);
    option.priority = priority;
    _send(node, option, onLoadingComplete(node, key));
}

content::LoadingOption PanoramaMaskingLayerPolicy::_maskRequest(const TileKey& key) const {
    return _layer->makeLoadingOption({-1, key.row, key.column});
}

bool PanoramaMaskingLayerPolicy::_askAgain(const TileKey& key,
                                           const std::shared_ptr<RoomClaim>& claim) {
    // The masks serve every panorama, so a mask that lacked room is wanted while its node lives.
    const std::shared_ptr<ITileNode> node = _wantedAgain(key);
    if (!node) {
        return false;
    }
    content::LoadingOption option = _maskRequest(key);
    option.priority = LoadingPriority::Low;
    return _sendAgain(node, option, claim, onLoadingComplete(node, key));
}

content::ContentCallback PanoramaMaskingLayerPolicy::onLoadingComplete(
    const std::shared_ptr<ITileNode>& node, const TileKey& key) {
    return [this, node, key](const std::shared_ptr<content::IObject>& result) {
        _layer->addShape(key, std::dynamic_pointer_cast<IShape>(result));
        _pending.erase(node);
    };
}

}  // namespace orvex::scene::layer::policy

namespace orvex::scene::factory {

using layer::policy::LayerPolicyOption;

PanoramaLayerPolicyFactory::Policy PanoramaLayerPolicyFactory::CreatePanoramaPreviewLayerPolicy(
    const LayerPolicyOption& option) {
    return std::make_shared<layer::policy::PanoramaPreviewLayerPolicy>(option);
}

PanoramaLayerPolicyFactory::Policy PanoramaLayerPolicyFactory::CreatePanoramaTileLayerPolicy(
    const LayerPolicyOption& option) {
    return std::make_shared<layer::policy::PanoramaTileLayerPolicy>(option);
}

PanoramaLayerPolicyFactory::Policy PanoramaLayerPolicyFactory::CreatePanoramaMaskingLayerPolicy(
    const LayerPolicyOption& option) {
    return std::make_shared<layer::policy::PanoramaMaskingLayerPolicy>(option);
}

}  // namespace orvex::scene::factory
