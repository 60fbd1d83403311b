/*
 * Decides which pictures a panorama's layers ask for, when, and how urgently. A policy subscribes
 * to its tile system's events, turns new nodes into requests, keeps each request in `_pending`
 * under its node, and hands the answer to its layer's `addShape` before it erases the entry. Tiles
 * that could not be asked for are remembered and tried again at a tile system update. A tile that
 * lacked room, or gave its room away, comes back through `onRoomForShape`. The preview, tile and
 * mask policies share all this and differ in the nodes they want and the priority they give them.
 */
#include "panorama/scene/layer/policy/PanoramaLayerPolicies.h"

#include <algorithm>

#include "base/command/ICommand.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "content/LoadingOption.h"
#include "panorama/scene/layer/PanoramaLayer.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "panorama/scene/terrain/PanoramaSphereTileNode.h"
#include "panorama/scene/terrain/PanoramaSphereTileSystem.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/RoomClaims.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/ITileTraverser.h"

namespace orvex::scene::layer::policy {

namespace {

using content::LoadingPriority;
using terrain::PanoramaSphereTerrain;
using terrain::TileSystemEventType;

// Handed out by reference from `_currentPanoramaId`, so it has to live longer than a call. The
// preview policy takes this id to mean that no panorama is shown.
const std::string kNoPanorama = "0";
/// Whatever its node's key, the preview is asked for as the one tile of level 0.
constexpr TileKey kPreviewKey{0, 0, 0};

const PanoramaSphereTerrain* sphereTerrainOf(const ILayer* layer) {
    return layer ? dynamic_cast<const PanoramaSphereTerrain*>(layer->getTerrain().get()) : nullptr;
}

}  // namespace

// The subscriptions end before the requests are cancelled, so that no event can start a new
// request in between. What was left out is forgotten as well, and a later `enable` starts with
// nothing owed.
void PanoramaPolicyBase::disable() {
    _listener.reset();
    _updates.reset();
    _cancelAll();
    _leftOut.clear();
    _isLeftOutLost = false;
}

// Subscribes again only where a subscription is missing, then cancels what is pending. Unlike
// `disable`, it keeps the record of left-out tiles, which are still asked for at the next update.
void PanoramaPolicyBase::reset() {
    if (!_listener || !_updates) {
        enable();
    }
    _cancelAll();
}

// Needs a layer with a terrain and a tile system, which each `enable` checks before calling. The
// callback holds a plain `this`, so the subscription must not outlive the policy.
void PanoramaPolicyBase::_listenForUpdates() {
    _updates = _layer->getTerrain()->getTileSystem()->subscribe(TileSystemEventType::Updated,
                                                                [this] { _askForLeftOut(); });
}

void PanoramaPolicyBase::onShapeLeftOut(const TileKey& key) {
    _rememberLeftOut(key);
}

// Called from catch blocks, as through `_reportLeftOut`, where memory may just have run out. If
// the set cannot grow, a flag takes the key's place, since setting it allocates nothing.
void PanoramaPolicyBase::_rememberLeftOut(const TileKey& key) noexcept {
    try {
        _leftOut.insert(key);
    } catch (const std::exception&) {
        // Not remembered by its key: the next update asks for every tile that the layer lacks.
        _isLeftOutLost = true;
    }
    // The panorama's tiles are updated only when something asks for it.
    if (_layer && _layer->getTerrain()) {
        _layer->getTerrain()->needUpdate();
    }
}

// Works off what was left out: a search for every lacking tile if a key was lost, then the
// remembered keys one by one. The first failure ends the pass and asks for another update. Take
// keys A, B and C, in that order, where asking for B fails: A is gone from the set, B is put back,
// and C was not taken out yet, so the next update starts at B.
void PanoramaPolicyBase::_askForLeftOut() {
    if (!_isLeftOutLost && _leftOut.empty()) {
        return;
    }
    try {
        if (_isLeftOutLost) {
            askForEveryLackingTile();
            // Only now, so that what could not be asked for is asked for at a later update.
            _isLeftOutLost = false;
        }
        // Each key moves out of the set before it is asked for, and back without allocating where
        // the asking fails, as an answer that comes at once may leave it out again.
        while (!_leftOut.empty()) {
            auto entry = _leftOut.extract(_leftOut.begin());
            try {
                _askForLacking(entry.value());
            } catch (...) {
                _leftOut.insert(std::move(entry));
                throw;
            }
        }
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag,
                          "the tiles that layer %s lacks could not be asked for again: %s",
                          _layer->getId().c_str(), error.what());
        _layer->getTerrain()->needUpdate();
    }
}

void PanoramaPolicyBase::_cancelAll() {
    for (const auto& [node, command] : _pending) {
        // An entry has no command until `load` has returned one.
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
    // Without a content manager or an address nothing is sent and nothing becomes pending. Callers
    // that need to know ask `_isPending` afterwards.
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
        // An entry without a request behind it would make `_isPending` turn away every later
        // attempt at this node.
        _pending.erase(node);
        throw;
    }
}

// The answer tells whether the tile is being asked for. Without a claim the tile takes the same
// way as a left-out one. With a claim it is read anew into the room claimed, and a failure is
// logged and answered with false.
bool PanoramaPolicyBase::onRoomForShape(const TileKey& key,
                                        const std::shared_ptr<RoomClaim>& claim) {
    if (!claim) {
        return _askForLacking(key);
    }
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
    // `_send` makes the same test but cannot report the outcome. Testing here first gives the
    // caller its false, and leaves the memory cache alone when nothing would be sent.
    if (!contents || option.uri.text.empty()) {
        return false;
    }
    contents->forgetMemoryCache(option.uri);
    content::LoadingOption again = option;
    again.heldRoom = RoomClaims::heldBy(claim);  // Its reading is built in the room claimed.
    // The claim sits behind a second shared pointer, so that the callback can let go of it
    // although a lambda's captures are constant, and so that copies of the callback share one
    // claim. If the callback is destroyed without having run, its share in the claim goes too.
    auto held = std::make_shared<std::shared_ptr<RoomClaim>>(claim);
    _send(node, again,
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
    // A tile that the layer does not hold has given its room to a nearer one.
    if (held != tiles.end() && (!held->second || held->second->getShortfall().isWhole())) {
        return nullptr;
    }
    const ITileSystem* tileSystem =
        _layer->getTerrain() ? _layer->getTerrain()->getTileSystem().get() : nullptr;
    std::shared_ptr<ITileNode> node = tileSystem ? tileSystem->findNode(key) : nullptr;
    return node && !_isPending(node) ? node : nullptr;
}

void PanoramaPolicyBase::_reportLeftOut(const TileKey& key, const std::exception& error) {
    common::log2Error(common::kCoreTag, "tile %d/%d/%d of layer %s could not be asked for: %s",
                      key.level, key.row, key.column, _layer->getId().c_str(), error.what());
    _rememberLeftOut(key);
}

// Fills the caller's own list, so that a handler does not walk the tile system's while it sends
// requests. Where the copy fails, no key is known that could be remembered, so the flag for every
// lacking tile is set and an update asked for.
bool PanoramaPolicyBase::_copyCreatedNodes(std::vector<std::shared_ptr<ITileNode>>& created) {
    try {
        created = _getTileSystem().getCreatedNode();
        return true;
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the new tiles of layer %s could not be asked for: %s",
                          _layer->getId().c_str(), error.what());
        _isLeftOutLost = true;
        _layer->getTerrain()->needUpdate();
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
    _listenForUpdates();
    // This event brings its node along, whereas the tile and mask policies are only told that
    // nodes were created and fetch the list themselves.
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
        try {
            _load(node);
        } catch (const std::exception& error) {
            _reportLeftOut(node->getKey(), error);
        }
    }
}

void PanoramaPreviewLayerPolicy::askAgain() {
    try {
        _askForPreview();
    } catch (const std::exception& error) {
        // Remembered under the fixed preview key, the one that `_askForLacking` accepts, so that a
        // later update can ask again.
        _reportLeftOut(kPreviewKey, error);
    }
}

void PanoramaPreviewLayerPolicy::askForEveryLackingTile() {
    _askForPreview();
}

bool PanoramaPreviewLayerPolicy::_askForLacking(const TileKey& key) {
    return key == kPreviewKey && _askForPreview();
}

bool PanoramaPreviewLayerPolicy::_askForPreview() {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(_layer);
    const auto* tiles =
        terrain
            ? dynamic_cast<const terrain::PanoramaSphereTileSystem*>(terrain->getTileSystem().get())
            : nullptr;
    if (!tiles || !tiles->getPreviewNode() || _currentPanoramaId() == kNoPanorama) {
        return false;
    }
    const std::shared_ptr<ITileNode> node = tiles->getPreviewNode();
    _load(node);
    // `_load` returns silently where the preview is already shown or nothing can be sent, so the
    // pending table is what tells whether a request is under way.
    return _isPending(node);
}

void PanoramaPreviewLayerPolicy::_load(const std::shared_ptr<ITileNode>& node) {
    if (_isPending(node)) {
        return;
    }
    const auto& tiles = _layer->getContentTiles();
    const auto shown = tiles.find(node->getKey());
    // The key alone is not enough: the preview held under it may still be the previous panorama's,
    // and then the new one has to be asked for. The name tells them apart.
    if (shown != tiles.end() && shown->second && shown->second->getName() == _currentPanoramaId()) {
        return;
    }
    content::LoadingOption option = _layer->makeLoadingOption(kPreviewKey);
    // The preview is shown first and under the tiles, so it is always urgent. Tiles out of view
    // are asked for at normal priority and masks at low.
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
    // The preview's node comes from its own getter and not from `findNode`, so `_wantedAgain` does
    // not serve here and its tests are made below, with the panorama's name added.
    const std::shared_ptr<ITileNode> node = tiles ? tiles->getPreviewNode() : nullptr;
    const auto& held = _layer->getContentTiles();
    const auto shown = held.find(key);
    // Only the stand-in of the panorama shown is wanted again, or its preview where it gave its
    // room to a tile.
    const bool isWanted = shown == held.end()
                              ? _currentPanoramaId() != kNoPanorama
                              : shown->second && !shown->second->getShortfall().isWhole() &&
                                    shown->second->getName() == _currentPanoramaId();
    if (!node || node->getKey() != key || _isPending(node) || !isWanted) {
        return false;
    }
    content::LoadingOption option = _layer->makeLoadingOption(kPreviewKey);
    option.priority = LoadingPriority::High;
    return _sendAgain(node, option, claim, onLoadingComplete(node, _currentPanoramaId()));
}

// The panorama id is copied when the request is made. If another panorama is shown by the time the
// answer comes, the shape is dropped, but the pending entry goes either way, so that the node can
// be asked for again. A result that is not a shape turns into null, which the panorama layers'
// `addShape` ignores.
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
    _listenForUpdates();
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
        // Urgent means both on the current level and in view. With level 2 current, a level 1 tile
        // in view still gets normal priority, and so does a level 2 tile behind the camera.
        const bool now =
            node->getLevel() == current && std::ranges::find(visible, node) != visible.end();
        // A tile whose request memory runs out for is left out of this panorama alone, as one
        // whose download failed is.
        try {
            _load(node, now ? LoadingPriority::High : LoadingPriority::Normal);
        } catch (const std::exception& error) {
            _reportLeftOut(node->getKey(), error);
        }
    }
}

void PanoramaTileLayerPolicy::_load(const std::shared_ptr<ITileNode>& node,
                                    LoadingPriority priority) {
    // A tile on its way or already held is not asked for twice, which lets
    // `askForEveryLackingTile` walk the whole grid without sending duplicates.
    if (_isPending(node) || _hasContent(node->getKey())) {
        return;
    }
    content::LoadingOption option = _layer->makeLoadingOption(node->getKey());
    option.priority = priority;
    _send(node, option, onLoadingComplete(node, _currentPanoramaId()));
}

bool PanoramaTileLayerPolicy::_askAgain(const TileKey& key,
                                        const std::shared_ptr<RoomClaim>& claim) {
    const auto node = std::dynamic_pointer_cast<terrain::PanoramaSphereTileNode>(_wantedAgain(key));
    const auto& held = _layer->getContentTiles();
    // The test of `node` below has to stay ahead of the name comparison. `_wantedAgain` gives null
    // where the entry under `key` holds no shape, so `shown->second` is read only when there is
    // one.
    const auto shown = held.find(key);
    // A tile of the panorama being left is not wanted again.
    if (!node || node->getLevel() < 1 || node->getPanoramaId() != _currentPanoramaId() ||
        (shown != held.end() && shown->second->getName() != _currentPanoramaId())) {
        return false;
    }
    content::LoadingOption option = _layer->makeLoadingOption(key);
    option.priority = _priorityOf(node);
    return _sendAgain(node, option, claim, onLoadingComplete(node, _currentPanoramaId()));
}

// Walks each place from level 1 up to, but not including, `kLevels`, and leaves it to
// `_askForLacking` to turn away places without a node of the panorama shown. An exception ends the
// walk and reaches `_askForLeftOut`, whose flag then stays set. The next walk passes over the
// tiles already pending or held.
void PanoramaTileLayerPolicy::askForEveryLackingTile() {
    for (int level = 1; level < terrain::PanoramaSphereTileSystem::kLevels; ++level) {
        const int rows = terrain::PanoramaSphereTileSystem::getTileCountInColumn(level);
        const int columns = terrain::PanoramaSphereTileSystem::getTileCountInRow(level);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                _askForLacking({level, row, column});
            }
        }
    }
}

bool PanoramaTileLayerPolicy::_askForLacking(const TileKey& key) {
    // The nodes that the tile system has made for the panorama shown, each of which was asked for
    // as it was made, whether in view or not.
    const auto node =
        std::dynamic_pointer_cast<terrain::PanoramaSphereTileNode>(_getTileSystem().findNode(key));
    if (!node || node->getLevel() < 1 || node->getPanoramaId() != _currentPanoramaId()) {
        return false;
    }
    // The priority is worked out anew, since the view or the current level may have changed since
    // the tile was first asked for.
    _load(node, _priorityOf(node));
    return _isPending(node);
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
        // Tiles of two panoramas can share a key, so an answer that comes after the change would
        // otherwise take the place of the new panorama's tile.
        if (_currentPanoramaId() == panoId) {
            _layer->addShape(node->getKey(), std::dynamic_pointer_cast<IShape>(result));
        }
        _pending.erase(node);
    };
}

// A hidden layer gives no shapes. Otherwise both tables are collected, because the tiles of the
// panorama being left stay drawn while the new ones load. Sorting waits until everything is in,
// and is done only by the panorama's own collector; others keep the order in which the shapes
// came.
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
    _listenForUpdates();
    _listener = _layer->getTerrain()->getTileSystem()->subscribe(TileSystemEventType::Created,
                                                                 [this] { onNodeEvent(); });
}

// Masks are asked for only while the current panorama's information names a shot tool. Without a
// terrain or that information the answer is no.
bool PanoramaMaskingLayerPolicy::_showsVehicle() const {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(_layer);
    const auto& info = terrain ? terrain->getCurrentPanoramaInfo() : nullptr;
    return info && info->getShotTool();
}

// Covers the first `kMaskedRows` rows of level 1, the same range that `_load` lets through.
void PanoramaMaskingLayerPolicy::askForEveryLackingTile() {
    const int columns = terrain::PanoramaSphereTileSystem::getTileCountInRow(1);
    for (int row = 0; row < kMaskedRows; ++row) {
        for (int column = 0; column < columns; ++column) {
            _askForLacking({1, row, column});
        }
    }
}

bool PanoramaMaskingLayerPolicy::_askForLacking(const TileKey& key) {
    if (!_showsVehicle()) {
        return false;
    }
    // The node's panorama is not compared, unlike for image tiles, because a mask already held or
    // on its way serves the next panorama as well.
    const std::shared_ptr<ITileNode> node = _getTileSystem().findNode(key);
    if (!node) {
        return false;
    }
    _load(node, LoadingPriority::Low);
    return _isPending(node);
}

void PanoramaMaskingLayerPolicy::onNodeEvent() {
    if (!_showsVehicle()) {
        return;
    }
    ITileSystem::Nodes created;
    if (!_copyCreatedNodes(created)) {
        return;
    }
    for (const auto& node : created) {
        if (!_hasContent(node->getKey())) {
            // Caught for each node, so that one mask that cannot be asked for does not keep the
            // rest from being requested.
            try {
                _load(node, LoadingPriority::Low);
            } catch (const std::exception& error) {
                _reportLeftOut(node->getKey(), error);
            }
        }
    }
}

void PanoramaMaskingLayerPolicy::_load(const std::shared_ptr<ITileNode>& node,
                                       LoadingPriority priority) {
    const TileKey key = node->getKey();
    // Created nodes may be of other levels or of rows beyond the masked ones. The filter sits here
    // because both new nodes and left-out masks pass through.
    if (key.level != 1 || _isPending(node) || _hasContent(key) || key.row >= kMaskedRows) {
        return;
    }
    content::LoadingOption option = _maskRequest(key);
    option.priority = priority;
    _send(node, option, onLoadingComplete(node, key));
}

// A mask is requested under another key than it is held under: the one for {1, 0, 3} is loaded as
// {-1, 0, 3} but kept in the layer as {1, 0, 3}. Whatever needs a mask's address, as `letGo` does,
// has to get it from here.
content::LoadingOption PanoramaMaskingLayerPolicy::_maskRequest(const TileKey& key) const {
    return _layer->makeLoadingOption({-1, key.row, key.column});
}

bool PanoramaMaskingLayerPolicy::_askAgain(const TileKey& key,
                                           const std::shared_ptr<RoomClaim>& claim) {
    // The masks serve every panorama, so a mask that lacked room is wanted while its node lives;
    // one that gave its room to a nearer tile, while the panorama shown shows its vehicle.
    const std::shared_ptr<ITileNode> node = _wantedAgain(key);
    if (!node || key.level != 1 || key.row >= kMaskedRows ||
        (!_hasContent(key) && !_showsVehicle())) {
        return false;
    }
    content::LoadingOption option = _maskRequest(key);
    option.priority = LoadingPriority::Low;
    return _sendAgain(node, option, claim, onLoadingComplete(node, key));
}

void PanoramaMaskingLayerPolicy::letGo(const TileKey& key) {
    // Its room comes back once nothing holds it: the memory cache keeps it under its mask's
    // address, which is not its key's.
    if (const auto& contents = _layer->getContentManager()) {
        contents->forgetMemoryCache(_maskRequest(key).uri);
    }
}

// No panorama id is taken along, unlike in the other two policies. A mask that arrives after a
// change of panorama is still of use, and `addShape` places it by the terrain's state at that
// moment. It is held under the tile's own key, not the one it was loaded by.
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
