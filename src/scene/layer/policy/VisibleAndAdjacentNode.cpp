/*
 * Loads leaves in and around the view and phases out what they replace. `onChanged` runs at each
 * Updated event and requests the leaves that are fine enough, marking related content in
 * `_timeLimitedKeys`. A mark removes nothing by itself: extraction compares it with the requests
 * in `_commands` and drops the tile once none of its family is in flight. So the old tiles cover
 * the ground until the answers are in, and the marks and the requests have to be read together.
 */
#include "scene/layer/policy/VisibleAndAdjacentNode.h"

#include <algorithm>

#include "scene/factory/ShapeFactory.h"
#include "scene/layer/policy/TileFamily.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/IShapeCollector.h"
#include "scene/traverser/ITileTraverser.h"

namespace orvex::scene::layer::policy {

using content::LoadingPriority;
using terrain::TileSystemEventType;

VisibleAndAdjacentNode::VisibleAndAdjacentNode(const LayerPolicyOption& option, int range)
    : LayerPolicyBase(option), _range(range) {}

void VisibleAndAdjacentNode::enable() {
    ITileSystem& tileSystem = _getTileSystem();
    _removed = tileSystem.subscribe(TileSystemEventType::Removed, this,
                                    &VisibleAndAdjacentNode::onRemoved);
    _updated = tileSystem.subscribe(TileSystemEventType::Updated, this,
                                    &VisibleAndAdjacentNode::onChanged);
    // The tree may have leaves already, so they are requested now and not at the first update.
    onChanged();
    getOption().animator->enable();
}

void VisibleAndAdjacentNode::disable() {
    getOption().animator->disable();
    _removed.reset();
    _updated.reset();
    _removeAllContent();
    _commands.cancelAll();
    _timeLimitedKeys.clear();
}

void VisibleAndAdjacentNode::extractVisibleShape(IShapeCollector* collector) {
    if (_isBelowMinLevel()) {
        // The marks are dropped but the content stays. Once the camera is back in range,
        // `_limitUnwantedContent` marks again what is still unwanted.
        _timeLimitedKeys.clear();
        return;
    }
    // A tile that is first marked by the second call is not removed in this frame. If no request
    // of its family is in flight, `_isExpired` keeps it from being drawn, and the next extraction
    // removes it.
    _removeExpiredContent();
    _limitUnwantedContent();

    const auto draw = [&](std::predicate<const TileKey&> auto isInPass) {
        for (const auto& [key, shape] : _layer->getContentTiles()) {
            if (isInPass(key) && !_isExpired(key)) {
                _collect(shape, collector);
            }
        }
    };
    // With the camera at level 10, a time-limited tile of level 8 is offered first, then a wanted
    // one of level 9, then those of level 10 and finer. Leaves outside the view are loaded too,
    // hence the frustum check for all three passes.
    const int level = _getCurrentLevel();
    collector->checkFrustum(true);
    draw([&](const TileKey& key) { return key.level < level && _timeLimitedKeys.contains(key); });
    draw([&](const TileKey& key) { return key.level < level && !_timeLimitedKeys.contains(key); });
    draw([&](const TileKey& key) { return key.level >= level; });
    collector->checkFrustum(false);
}

bool VisibleAndAdjacentNode::onRoomForShape(const TileKey& key,
                                            const std::shared_ptr<RoomClaim>& claim) {
    if (!asksAgainFor(key)) {
        return false;
    }
    _askAgain(_commands, key, claim, [this](const auto& answer) {
        _layer->removeShape(answer.key);
        onLoadingComplete(answer);
    });
    return true;
}

void VisibleAndAdjacentNode::onChanged() {
    const std::int64_t baseLevel = _getBaseLevel();
    for (std::shared_ptr<ITileNode> node : _getTraverser().getLeafNodes()) {
        // With a maximum level of 14, a leaf of level 16 is represented by its ancestor of level
        // 14. Many leaves may lead to the same ancestor; `_createVisibleNode` returns early for
        // the repeats.
        while (node && getOption().keepMaxLevel && node->getLevel() > _layer->getMaxLevel()) {
            node = node->getParent();
        }
        if (node && node->getLevel() >= baseLevel) {
            _createVisibleNode(*node);
        }
    }
}

void VisibleAndAdjacentNode::onRemoved() {
    for (const auto& node : _getTileSystem().getRemovedNode()) {
        if (!getOption().keepMaxLevel || node->getLevel() <= _layer->getMaxLevel()) {
            _removeVisibleNode(*node);
        }
    }
}

std::int64_t VisibleAndAdjacentNode::_getBaseLevel() const {
    // With the camera at level 10 and a range of 2 this gives 8. With a maximum level of 5 it
    // gives 5, so that tiles of the maximum level still qualify however close the camera is. The
    // subtraction is done in 64 bits so that it cannot overflow.
    return std::min<std::int64_t>(_layer->getMaxLevel(), std::int64_t{_getCurrentLevel()} - _range);
}

void VisibleAndAdjacentNode::_createVisibleNode(const ITileNode& node) {
    const TileKey& key = node.getKey();
    _timeLimitedKeys.erase(key);
    if (_commands.contains(key) || _hasContent(key)) {
        return;
    }
    // The tile itself has no content at this point, so the marks fall on its relatives alone. The
    // request started below keeps them on show until it is answered or cancelled.
    for (const TileKey& member : findFamily(_layer->getContentTiles(), key)) {
        _timeLimitedKeys.insert(member);
    }

    content::LoadingOption option = _layer->makeLoadingOption(key);
    if (!node.isInFrustum()) {
        const bool isAtCameraLevel = key.level == _getCurrentLevel();
        option.priority = isAtCameraLevel ? LoadingPriority::Normal : LoadingPriority::Low;
        option.memoryCache = option.memoryCache && isAtCameraLevel;
    }
    _commands.start(*_layer->getContentManager(), option,
                    [this](const auto& answer) { onLoadingComplete(answer); });
}

void VisibleAndAdjacentNode::_removeVisibleNode(const ITileNode& node) {
    // A tile still in flight is just cancelled. One that has content is marked, not removed, as a
    // request for the same ground may still need it as cover.
    if (!_commands.cancel(node.getKey()) && _hasContent(node.getKey())) {
        _timeLimitedKeys.insert(node.getKey());
    }
}

void VisibleAndAdjacentNode::onLoadingComplete(const TileRequests::Answer& answer) {
    // A failed tile takes its place too, or every move of the camera would request it again.
    _layer->addShape(answer.key,
                     answer.shape ? answer.shape : factory::ShapeFactory::CreateShape());
}

void VisibleAndAdjacentNode::_removeExpiredContent() {
    for (auto entry = _timeLimitedKeys.begin(); entry != _timeLimitedKeys.end();) {
        // Copied, since erasing the entry destroys the original. The walk then finds its place
        // again by value, as the erased iterator cannot be advanced.
        const TileKey key = *entry;
        if (!_commands.containsFamilyOf(key)) {
            _timeLimitedKeys.erase(entry);
            _layer->removeShape(key);
        }
        entry = _timeLimitedKeys.upper_bound(key);
    }
}

void VisibleAndAdjacentNode::_limitUnwantedContent() {
    const ITileSystem& tileSystem = _getTileSystem();
    const std::int64_t baseLevel = _getBaseLevel();
    for (const auto& [key, shape] : _layer->getContentTiles()) {
        const auto& node = tileSystem.findNode(key);
        // With the camera at level 12 and a range of 2, a leaf of level 9 is unwanted although it
        // has a node. The loop only adds marks; `_createVisibleNode` takes one away when the tile
        // is wanted again.
        const bool isWanted = node && key.level >= baseLevel &&
                              (node->isLeaf() || key.level == _layer->getMaxLevel());
        if (!isWanted) {
            _timeLimitedKeys.insert(key);
        }
    }
}

bool VisibleAndAdjacentNode::_isExpired(const TileKey& key) const {
    return _timeLimitedKeys.contains(key) && !_commands.containsFamilyOf(key);
}

}  // namespace orvex::scene::layer::policy
