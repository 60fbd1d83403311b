/*
 * Keeps the content of a layer in step with the leaves of the tile tree. `enable` and the tree
 * events lead to `_createContent`, which starts a load and notes the nearest ancestor that has
 * content. Without such an ancestor the answer is shown at once; otherwise it waits in
 * `_holdingChildShapes` until nothing below that ancestor is in flight, and
 * `_swapCompletedChildren` then exchanges the group for it. Content below a merged leaf is marked
 * in `_heldKeys` until the leaf's own answer arrives. Nodes that are not urgent gather in
 * `_deferredNodes`, which the Updated handler empties.
 */
#include "scene/layer/policy/LeafNode.h"

#include "scene/layer/policy/TileFamily.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/IShapeCollector.h"
#include "scene/traverser/ITileTraverser.h"

namespace orvex::scene::layer::policy {

using content::LoadingPriority;
using terrain::TileSystemEventType;

// The old subscriptions go before the new ones are made, so enabling twice does not make a handler
// run twice. Leaves out of view pass through `_deferredNodes`, so that those in view are requested
// first; the last call empties the list without waiting for an Updated event.
void LeafNode::enable() {
    const auto listen = [this](TileSystemEventType type, void (LeafNode::*handler)()) {
        _subscriptions.push_back(_getTileSystem().subscribe(type, this, handler));
    };
    _subscriptions.clear();
    listen(TileSystemEventType::Changed, &LeafNode::onChanged);
    listen(TileSystemEventType::Created, &LeafNode::onCreated);
    listen(TileSystemEventType::Removed, &LeafNode::onRemoved);
    listen(TileSystemEventType::Updated, &LeafNode::onPartitionNodePostUpdate);

    for (const Node& node : _getTraverser().getLeafNodes()) {
        if (node->isInFrustum()) {
            _createContent(*node, _layer->getContentOption().priority);
        } else {
            _deferredNodes.push_back(node);
        }
    }
    onPartitionNodePostUpdate();
}

// The subscriptions go first, so that no tree event starts a load while the content is being
// removed.
void LeafNode::disable() {
    _subscriptions.clear();
    _removeAllContent();
    _requests.cancelAll();
    _holdingChildShapes.clear();
    _heldKeys.clear();
    _deferredNodes.clear();
}

void LeafNode::extractVisibleShape(IShapeCollector* collector) {
    if (_isBelowMinLevel()) {
        // The set is emptied before the walk, so a layer listener that reaches back into this
        // policy cannot disturb the loop. Requests and waiting answers are left alone and go on
        // while nothing is drawn.
        for (const TileKey& key : std::exchange(_heldKeys, {})) {
            _layer->removeShape(key);
        }
        return;
    }
    if (_layer->canDrawUnheldShapes()) {
        _extractWaitingShapes(collector);
    }
    _extractContent(collector);
}

bool LeafNode::onRoomForShape(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) {
    if (!asksAgainFor(key)) {
        return false;
    }
    // No holder is passed, so the new shape is shown on its own and joins no swap. The old shape
    // goes in the same callback, and so stays on show while the request is in flight.
    _askAgain(_requests, key, claim, [this](const auto& answer) {
        _removeContent(answer.key);
        _onLoadingComplete(answer, std::nullopt);
    });
    return true;
}

bool LeafNode::asksAgainFor(const TileKey& key) const {
    const Node& node = _getTileSystem().findNode(key);
    return node && node->isLeaf() && !_isWaiting(key);
}

void LeafNode::askForEveryLackingTile() {
    for (const Node& node : _getTraverser().getLeafNodes()) {
        const TileKey& key = node->getKey();
        // `_createContent` makes the same tests, but only after it has changed the held marks.
        // Testing first leaves the tiles that lack nothing as they are.
        if (!_hasContent(key) && !_requests.contains(key) && !_isWaiting(key)) {
            _createContent(*node, node->isInFrustum() ? _layer->getContentOption().priority
                                                      : LoadingPriority::Low);
        }
    }
}

/// Gives up on every tile that has stopped being a leaf before it was shown.
void LeafNode::onChanged() {
    const auto isObsolete = [&tileSystem = _getTileSystem()](const TileKey& key) {
        const Node& node = tileSystem.findNode(key);
        return !node || !node->isLeaf();
    };
    _requests.cancelIf(isObsolete);
    // Example: a level 5 tile holds for its level 6 children, and one that has answered splits.
    // Its answer is dropped here, and its level 7 children find the level 5 tile as their holder,
    // since that still has its content.
    for (auto& [holder, children] : _holdingChildShapes) {
        std::erase_if(children, [&](const auto& child) { return isObsolete(child.first); });
    }
    // An emptied entry would look like a finished group to `_swapCompletedChildren`, which would
    // remove the holding tile and put nothing in its place.
    std::erase_if(_holdingChildShapes, [](const auto& entry) { return entry.second.empty(); });
}

void LeafNode::onCreated() {
    for (const Node& node : _getTileSystem().getCreatedNode()) {
        if (node->isLeaf() || node->getLevel() == _layer->getMaxLevel()) {
            _schedule(node);
        }
    }
}

void LeafNode::onRemoved() {
    Node previous;
    for (const Node& node : _getTileSystem().getRemovedNode()) {
        // Siblings come in a row. A parent that is no leaf has been dropped as well.
        const Node parent = node->getParent();
        // For four siblings in a row, `previous` differs from the parent at the first and equals
        // it at the other three, so the parent is scheduled once.
        if (parent && parent->isLeaf() && std::exchange(previous, parent) != parent) {
            _schedule(parent);
        }
    }
}

void LeafNode::onPartitionNodePostUpdate() {
    for (const Node& node : _deferredNodes) {
        _createContent(*node, LoadingPriority::Low);
    }
    _deferredNodes.clear();
    // The last request that a holding tile waited for may have been cancelled, and not replaced.
    _swapCompletedChildren();
}

void LeafNode::_schedule(const Node& node) {
    if (node->isInFrustum() || node->getLevel() == _getCurrentLevel()) {
        _createContent(*node, _layer->getContentOption().priority);
    } else {
        _deferredNodes.push_back(node);
    }
}

void LeafNode::_createContent(const ITileNode& node, LoadingPriority priority) {
    const TileKey& key = node.getKey();
    // The tile has a node again, so its content must no longer be dropped as held content that is
    // out of view.
    _heldKeys.erase(key);
    if (node.isLeaf()) {
        _holdContentBelow(key);
    }
    if (_hasContent(key) || _requests.contains(key) || _isWaiting(key)) {
        return;
    }

    const std::optional<TileKey> holder = _findHoldingNodeForCreating(node);
    if (holder) {
        // The holding tile has to last until the swap, whereas a held mark would let
        // `_extractContent` remove it as soon as it is out of view.
        _heldKeys.erase(*holder);
    }
    content::LoadingOption option = _layer->makeLoadingOption(key);
    if (priority == LoadingPriority::Low) {
        option.priority = priority;
        option.memoryCache = false;
    }
    _requests.start(*_layer->getContentManager(), option,
                    [this, holder](const auto& answer) { _onLoadingComplete(answer, holder); });
}

/// A leaf that has content already needs nothing below it.
void LeafNode::_holdContentBelow(const TileKey& leaf) {
    // `findDescendants` returns a copy of the keys, so the loop may remove content from the map
    // they came from.
    for (const TileKey& below : findDescendants(_layer->getContentTiles(), leaf)) {
        if (_hasContent(leaf)) {
            _removeContent(below);
        } else {
            _heldKeys.insert(below);
        }
    }
}

std::optional<TileKey> LeafNode::_findHoldingNodeForCreating(const ITileNode& node) const {
    for (Node ancestor = node.getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (_hasContent(ancestor->getKey())) {
            return ancestor->getKey();
        }
    }
    return std::nullopt;
}

bool LeafNode::_isWaiting(const TileKey& key) const {
    // A holder is an ancestor of the tiles that wait for it, so the search can skip holders
    // outside the family of `key`.
    return anyOfFamily(_holdingChildShapes, key, [&](const TileKey& holder) {
        return _holdingChildShapes.at(holder).contains(key);
    });
}

void LeafNode::_onLoadingComplete(const TileRequests::Answer& answer,
                                  const std::optional<TileKey>& holder) {
    if (holder) {
        // A null shape is stored too, so a holding tile is swapped out even if its children all
        // fail.
        _holdingChildShapes[*holder].try_emplace(answer.key, answer.shape);
    } else {
        _show(answer.key, answer.shape);
    }
    _swapCompletedChildren();
}

void LeafNode::_swapCompletedChildren() {
    for (auto entry = _holdingChildShapes.begin(); entry != _holdingChildShapes.end();) {
        // A request is no longer in flight when its callback runs. With four children, the first
        // three answers therefore still find one below the holder, and the fourth finds none and
        // sets off the swap.
        if (_requests.containsDescendantOf(entry->first)) {
            ++entry;
            continue;
        }
        // The layer's listeners may do anything, so the walk finds its place anew.
        const auto completed = _holdingChildShapes.extract(entry);
        _onCompleteCreatingChildren(completed.key(), completed.mapped());
        entry = _holdingChildShapes.upper_bound(completed.key());
    }
}

void LeafNode::_onCompleteCreatingChildren(const TileKey& holder, const ContentTiles& children) {
    _removeContent(holder);
    for (const auto& [key, shape] : children) {
        _show(key, shape);
    }
}

void LeafNode::_show(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    // Held content goes even if `shape` is null: a failed answer ends the hold as well.
    for (const TileKey& below : findDescendants(_layer->getContentTiles(), key)) {
        if (_heldKeys.contains(below)) {
            _removeContent(below);
        }
    }
    if (shape) {
        _layer->addShape(key, shape);
    }
}

void LeafNode::_removeContent(const TileKey& key) {
    // `key` must not refer to an element of `_heldKeys`, since this line would destroy it before
    // the next one reads it.
    _heldKeys.erase(key);
    _layer->removeShape(key);
}

void LeafNode::_extractWaitingShapes(IShapeCollector* collector) const {
    collector->checkFrustum(true);
    for (const auto& [holder, children] : _holdingChildShapes) {
        for (const auto& [key, shape] : children) {
            if (shape) {
                _collect(shape, collector);
            }
        }
    }
}

/// A held tile has no node to say whether it is in view, so its shape is asked; if not, it goes.
void LeafNode::_extractContent(IShapeCollector* collector) {
    const ITileTraverser::NodeTable& visibleNodes = _getTraverser().getVisibleNodeKeyTable();
    // Content with neither a visible node nor a held mark is passed over: it stays in the layer,
    // undrawn.
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        if (visibleNodes.contains(key)) {
            collector->checkFrustum(false);
            _collectAlways(shape, collector);
        } else if (_heldKeys.contains(key)) {
            collector->checkFrustum(true);
            if (!_collect(shape, collector)) {
                _scratchKeys.push_back(key);
            }
        }
    }
    // Removal waits until the walk is over, since it changes the map that is being walked.
    for (const TileKey& key : _scratchKeys) {
        _removeContent(key);
    }
    _scratchKeys.clear();
}

}  // namespace orvex::scene::layer::policy
