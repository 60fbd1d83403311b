/*
 * Gives content to the tiles in view, as the tree reports nodes that enter the view, leave it or
 * are removed. `VisibleNodeBase` turns these events into calls that create or remove a tile.
 * `VisibleNode` drops an outdated tile at once, whereas `KeepingVisibleNode` keeps it in
 * `_keptKeys`, and lets new shapes that overlap present content wait in `_waitingShapes`, until no
 * request is in flight; `_mergeTile` then exchanges them. `TerrainOverlayPolicy` draws its tiles
 * only where the terrain layer has content too.
 */
#include "scene/layer/policy/VisibleNode.h"

#include <cstddef>
#include <exception>

#include "common/Log.h"
#include "graphics/renderable/IRenderable.h"
#include "scene/layer/policy/TileFamily.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/IShapeCollector.h"
#include "scene/traverser/ITileTraverser.h"

namespace orvex::scene::layer::policy {

using terrain::TileSystemEventType;

void VisibleNodeBase::enable() {
    const auto listen = [this](TileSystemEventType type, void (VisibleNodeBase::*handler)()) {
        _subscriptions.push_back(_getTileSystem().subscribe(type, this, handler));
    };
    _subscriptions.clear();
    listen(TileSystemEventType::CameraIn, &VisibleNodeBase::onCameraIn);
    listen(TileSystemEventType::CameraOut, &VisibleNodeBase::onCameraOut);
    listen(TileSystemEventType::Removed, &VisibleNodeBase::onRemoved);

    // Nodes that are in view already are provided for here, without waiting for an event.
    for (const auto& node : _getTraverser().getVisibleNodes()) {
        if (_isWanted(*node)) {
            _createVisibleNode(*node);
        }
    }
}

// With `keepMaxLevel` and a maximum level of 14, a split node of level 14 is wanted in place of
// its descendants. Without the option neither it nor a leaf of level 15 is wanted, and that ground
// gets no content.
bool VisibleNodeBase::_isWanted(const ITileNode& node) const {
    const int level = node.getLevel();
    const bool standsForDeeper = getOption().keepMaxLevel && level == _layer->getMaxLevel();
    return (node.isLeaf() || standsForDeeper) && level >= _layer->getMinLevel() &&
           level <= _layer->getMaxLevel();
}

bool VisibleNodeBase::wantsInView(const TileKey& key) const {
    const auto& node = _getTileSystem().findNode(key);
    return node && node->isInFrustum() && _isWanted(*node);
}

void VisibleNodeBase::onCameraIn() {
    for (const auto& node : _getTileSystem().getCameraInNode()) {
        if (_isFollowed(*node)) {
            _createVisibleNode(*node);
        }
    }
}

void VisibleNodeBase::onCameraOut() {
    for (const auto& node : _getTileSystem().getCameraOutNode()) {
        if (_isFollowed(*node)) {
            _removeVisibleNode(*node);
        }
    }
}

void VisibleNodeBase::onRemoved() {
    for (const auto& node : _getTileSystem().getRemovedNode()) {
        if (!_isFollowed(*node)) {
            continue;
        }
        _removeVisibleNode(*node);
        // After a merge the parent is a leaf and takes over the ground. The call is repeated for
        // its other removed children, which is harmless to the request, as a tile in flight is not
        // asked for twice.
        const auto parent = node->getParent();
        if (parent && parent->isLeaf() && parent->isInFrustum()) {
            _createVisibleNode(*parent);
        }
    }
}

// Creating a tile also removes its parent. If a level 15 node were followed with `keepMaxLevel`
// and a maximum level of 14, it would take away the very level 14 tile that stands for it.
bool VisibleNodeBase::_isFollowed(const ITileNode& node) const {
    return !getOption().keepMaxLevel || node.getLevel() <= _layer->getMaxLevel();
}

void VisibleNode::disable() {
    // Unsubscribed first, so that no view event asks for a tile while the content is being
    // removed.
    _subscriptions.clear();
    _removeAllContent();
    _loadingCommands.cancelAll();
}

bool VisibleNode::onRoomForShape(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) {
    if (!asksAgainFor(key)) {
        return false;
    }
    _askAgain(_loadingCommands, key, claim, [this](const auto& answer) {
        _layer->removeShape(answer.key);
        onLoadingComplete(answer);
    });
    return true;
}

void VisibleNode::_createVisibleNode(const ITileNode& node) {
    const TileKey& key = node.getKey();
    if (!_isWanted(node)) {
        _removeVisibleNode(node);
    } else if (!_loadingCommands.contains(key) && !_hasContent(key) && !_layer->asksLater(key)) {
        _ask(key);
    }
    // The parent goes without waiting for the answer to the child's request. `_removeVisibleNode`
    // spares it if it is itself a leaf in view.
    if (const auto parent = node.getParent()) {
        _removeVisibleNode(*parent);
    }
}

// Returns true if the tile is on its way, whether it was asked for here or earlier. Unlike the
// other ways to a request, this one does not consult `asksLater`.
bool VisibleNode::askNow(const TileKey& key) {
    if (!wantsInView(key) || _hasContent(key)) {
        return false;
    }
    if (!_loadingCommands.contains(key)) {
        _ask(key);
    }
    return true;
}

void VisibleNode::askForEveryLackingTile() {
    for (const auto& node : _getTraverser().getVisibleNodes()) {
        const TileKey& key = node->getKey();
        if (_isWanted(*node) && !_loadingCommands.contains(key) && !_hasContent(key) &&
            !_layer->asksLater(key)) {
            _ask(key);
        }
    }
}

void VisibleNode::_ask(const TileKey& key) {
    _loadingCommands.start(*_layer->getContentManager(), _layer->makeLoadingOption(key),
                           [this](const auto& answer) { onLoadingComplete(answer); });
}

void VisibleNode::_removeVisibleNode(const ITileNode& node) {
    if (node.isLeaf() && node.isInFrustum()) {
        return;
    }
    // A request that is still in flight is cancelled, and content is looked for only if there was
    // none.
    if (!_loadingCommands.cancel(node.getKey()) && _hasContent(node.getKey())) {
        _layer->removeShape(node.getKey());
    }
}

void VisibleNode::onLoadingComplete(const TileRequests::Answer& answer) {
    // A failed load leaves nothing in the layer, so the tile still counts as lacking and can be
    // asked for again.
    if (answer.shape) {
        _layer->addShape(answer.key, answer.shape);
    }
}

void KeepingVisibleNode::enable() {
    // The base goes first because it clears `_subscriptions`; a subscription added before it would
    // be lost.
    VisibleNodeBase::enable();
    // An update can cancel the last request before it starts the first of their replacements, so
    // only its end tells whether the old tiles may go.
    _subscriptions.push_back(_getTileSystem().subscribe(TileSystemEventType::Updated, this,
                                                        &KeepingVisibleNode::_onUpdated));
    getOption().animator->enable();
}

void KeepingVisibleNode::disable() {
    getOption().animator->disable();
    _subscriptions.clear();
    // One at a time, without a copy of the keys, so that a disabling that memory is short for
    // leaves no tile of what the layer drew before.
    const ContentTiles& tiles = _layer->getContentTiles();
    // With three tiles, `left` and the size fall together from 3 to 0. If a removal does not
    // shrink the map by one, the two differ and the loop ends instead of running on. The key is
    // copied because the removal destroys the original.
    for (std::size_t left = tiles.size(); left > 0 && left == tiles.size(); --left) {
        _removeContent(TileKey(tiles.begin()->first));
    }
    _loadingCommands.cancelAll();
    _waitingShapes.clear();
    _keptKeys.clear();
    _leftOut.clear();
    _isLeftOutLost = false;
}

void KeepingVisibleNode::onShapeLeftOut(const TileKey& key) {
    try {
        _leftOut.insert(key);
    } catch (const std::exception&) {
        // The layer has said why. Not remembered by its key: the next update asks for every tile
        // in view that the layer lacks.
        _isLeftOutLost = true;
    }
    // What was noted is asked for again in `_onUpdated`, so an update is requested in case the
    // camera is at rest.
    if (const auto& terrain = _layer->getTerrain()) {
        terrain->needUpdate();
    }
}

void KeepingVisibleNode::askForEveryLackingTile() {
    for (const auto& node : _getTraverser().getVisibleNodes()) {
        if (_isWanted(*node)) {
            _provide(node->getKey());
        }
    }
}

bool KeepingVisibleNode::onRoomForShape(const TileKey& key,
                                        const std::shared_ptr<RoomClaim>& claim) {
    if (!asksAgainFor(key)) {
        return false;
    }
    _askAgain(_loadingCommands, key, claim, [this](const auto& answer) {
        // The animator lets go of what the layer no longer holds.
        _removeContent(answer.key);
        onLoadingComplete(answer);
    });
    return true;
}

bool KeepingVisibleNode::asksAgainFor(const TileKey& key) const {
    // A waiting shape has not reached the layer yet, so there is nothing there to replace.
    return wantsInView(key) && !_waitingShapes.contains(key);
}

void KeepingVisibleNode::extractVisibleShape(IShapeCollector* collector) {
    if (_isBelowMinLevel()) {
        _removeKeptContent();
        return;
    }
    // Done before the walk below, since it adds tiles to the layer and takes them out again, which
    // must not happen while the content is being walked.
    if (getOption().drawWaitingContent && _layer->canDrawUnheldShapes()) {
        _extractWaitingShapes(collector);
    }
    // As `_isShown`, with the table looked up once.
    const ITileTraverser::NodeTable& visibleNodes = _getTraverser().getVisibleNodeKeyTable();
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        if (visibleNodes.contains(key) || _keptKeys.contains(key)) {
            _collectAlways(shape, collector);
        }
    }
}

bool KeepingVisibleNode::_isShown(const TileKey& key) const {
    return _getTraverser().getVisibleNodeKeyTable().contains(key) || _keptKeys.contains(key);
}

void KeepingVisibleNode::_createVisibleNode(const ITileNode& node) {
    if (_isWanted(node)) {
        _provide(node.getKey());
    } else {
        _removeVisibleNode(node);
    }

    const auto parent = node.getParent();
    if (!parent) {
        return;
    }
    // For a split that goes past the maximum level, keeping the parent until its children come
    // would be pointless; up to that level it may stay as cover.
    if (node.getLevel() > _layer->getMaxLevel()) {
        _immediatleyRemoveVisibleNode(*parent);  // Nothing is coming to replace it.
    } else {
        _removeVisibleNode(*parent);
    }
}

void KeepingVisibleNode::_removeVisibleNode(const ITileNode& node) {
    // When the camera goes from level 10 to 9, a level 10 tile is past it and stays only with
    // `zoomInOut`. When the camera goes from 10 to 11, the same tile is not past it and may stay
    // either way.
    const bool isZoomedOutPast = node.getLevel() > _getCurrentLevel();
    const bool mayStay =
        node.isInFrustum() && !_isBelowMinLevel() && (getOption().zoomInOut || !isZoomedOutPast);
    // A tile without content has nothing to keep on show, so its request or waiting shape is
    // dropped instead.
    if (mayStay && _hasContent(node.getKey())) {
        _keptKeys.insert(node.getKey());
    } else {
        _immediatleyRemoveVisibleNode(node);
    }
}

// A tile may be in flight, waiting or in the layer, so it is taken out of all three places.
void KeepingVisibleNode::_immediatleyRemoveVisibleNode(const ITileNode& node) {
    _loadingCommands.cancel(node.getKey());
    _waitingShapes.erase(node.getKey());
    _removeContent(node.getKey());
}

void KeepingVisibleNode::_provide(const TileKey& key) {
    // A tile that is wanted again loses its mark, or the next `_mergeTile` would remove it with
    // the outdated ones.
    _keptKeys.erase(key);
    if (!_loadingCommands.contains(key) && !_hasContent(key) && !_waitingShapes.contains(key) &&
        !_layer->asksLater(key)) {
        _ask(key);
    }
}

bool KeepingVisibleNode::askNow(const TileKey& key) {
    // A waiting shape counts as an answer already received, so the result is false although the
    // layer does not hold the tile yet.
    if (!wantsInView(key) || _hasContent(key) || _waitingShapes.contains(key)) {
        return false;
    }
    if (!_loadingCommands.contains(key)) {
        _ask(key);
    }
    return true;
}

void KeepingVisibleNode::_ask(const TileKey& key) {
    _loadingCommands.start(*_layer->getContentManager(), _layer->makeLoadingOption(key),
                           [this](const auto& answer) { onLoadingComplete(answer); });
}

void KeepingVisibleNode::onLoadingComplete(const TileRequests::Answer& answer) {
    if (answer.shape) {
        try {
            // A tile that came from the memory cache is shown without animation.
            _addWatingContent(answer.key, answer.shape, !answer.isFromMemoryCache);
        } catch (const std::exception& error) {
            // The layer holds nothing of it yet, so the tile alone is missing.
            const TileKey& key = answer.key;
            common::log2Error(common::kCoreTag, "tile %d/%d/%d of layer %s could not be shown: %s",
                              key.level, key.row, key.column, _layer->getId().c_str(),
                              error.what());
            onShapeLeftOut(key);
        }
    }
    // Called after a failed load too: if that was the last request, the kept tiles and the waiting
    // shapes would otherwise stay as they are until the next update.
    _mergeTile();
}

void KeepingVisibleNode::_addWatingContent(const TileKey& key, const std::shared_ptr<IShape>& shape,
                                           bool animate) {
    // After a split the parent still has its node, so the children wait here. A waiting shape is
    // later added by `_mergeTile`, which does not pass it to the animator.
    if (_isExistFamily(key)) {
        _waitingShapes.try_emplace(key, shape);
        return;
    }
    _layer->addShape(key, shape);
    if (animate) {
        getOption().animator->addShape(shape);
    }
}

/// Content whose node is gone does not count, so a merged tile appears at once under its children.
bool KeepingVisibleNode::_isExistFamily(const TileKey& key) const {
    return anyOfFamily(_layer->getContentTiles(), key, [this](const TileKey& member) {
        return _getTileSystem().findNode(member) != nullptr;
    });
}

void KeepingVisibleNode::_onUpdated() {
    // The requests come first. If `_mergeTile` ran before them, it could find nothing in flight
    // and remove the kept tiles whose replacements are only now being asked for.
    _askAgainForLeftOut();
    _mergeTile();
}

void KeepingVisibleNode::_askAgainForLeftOut() {
    if (_isLeftOutLost) {
        askForEveryLackingTile();
        // Only now, so that what could not be asked for is asked for at a later update.
        _isLeftOutLost = false;
    }
    while (!_leftOut.empty()) {
        const TileKey key = *_leftOut.begin();
        const auto& node = _getTileSystem().findNode(key);
        // A tile that has left the view or is no longer wanted is simply forgotten; it is provided
        // for when its node comes into view again.
        if (node && node->isInFrustum() && _isWanted(*node)) {
            _provide(key);
        }
        // Only now, so that a request that could not start is made at a later update.
        _leftOut.erase(key);
    }
}

void KeepingVisibleNode::_mergeTile() {
    // One request anywhere in the layer puts off the whole exchange, not just that of its own
    // family.
    if (!_loadingCommands.empty()) {
        return;
    }
    _removeKeptContent();
    // The map is emptied before the walk, so a listener of the layer that changes `_waitingShapes`
    // does not disturb the loop.
    for (const auto& [key, shape] : std::exchange(_waitingShapes, {})) {
        _layer->addShape(key, shape);
    }
}

void KeepingVisibleNode::_removeKeptContent() {
    // One at a time, as `_removeContent` forgets each first, so that none is left behind for good
    // by one whose removal fails.
    while (!_keptKeys.empty()) {
        // A copy, because `_removeContent` erases the element from the set before it uses the key
        // again.
        const TileKey key = *_keptKeys.begin();
        _removeContent(key);
    }
}

void KeepingVisibleNode::_removeContent(const TileKey& key) {
    _keptKeys.erase(key);
    const ContentTiles& tiles = _layer->getContentTiles();
    if (const auto tile = tiles.find(key); tile != tiles.end()) {
        // The animator has to be told first, since the shape is reached through the layer's entry,
        // which the next line removes.
        getOption().animator->removeShape(tile->second);
        _layer->removeShape(key);
    }
}

/// Each passes through the layer, since it is the layer that puts a raster tile in its place.
void KeepingVisibleNode::_extractWaitingShapes(IShapeCollector* collector) {
    for (const auto& [key, shape] : _waitingShapes) {
        // The shape is in the layer just long enough to be collected, so the set of held tiles is
        // the same afterwards and the shape goes on waiting.
        _layer->addShape(key, shape);
        _collectAlways(shape, collector);
        _layer->removeShape(key);
    }
}

void TerrainOverlayPolicy::extractVisibleShape(const std::shared_ptr<IShapeCollector>& collector) {
    if (_isBelowMinLevel()) {
        _removeKeptContent();
        return;
    }
    // Without a terrain layer there is no ground to lay the tiles on, so nothing is drawn in this
    // frame.
    const auto& ground = _layer->getTerrain()->getTerrainLayer();
    if (!ground) {
        return;
    }
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        // Tiles are matched by key, so the ground has to hold the same tile, not merely an
        // ancestor of it. A shape without meshes is passed over, which lets the next line take the
        // first one.
        if (!_isShown(key) || !ground->getContentTiles().contains(key) ||
            shape->getMeshes().empty()) {
            continue;
        }
        IMesh& mesh = *shape->getMeshes().front();
        if (!mesh.getRenderables().empty()) {
            const auto& renderable = mesh.getRenderables().front();
            // The renderable is tied to this mesh and its first index before it is handed over.
            // Only the first renderable of the first mesh is drawn.
            renderable->setMesh(&mesh);
            renderable->setIndexOffset(mesh.getFirstIndex());
            renderable->setIndexLength(renderable->getIndexLength());  // Counts its polygons anew.
            collector->addRenderable(renderable);
        }
    }
}

}  // namespace orvex::scene::layer::policy
