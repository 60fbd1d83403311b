#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/event/Subscription.h"
#include "scene/layer/policy/LayerPolicyBase.h"
#include "scene/layer/policy/TileRequests.h"

namespace orvex::scene::layer::policy {

/// Gives content to every leaf of the tile tree, in view or not and whatever its level, and to
/// the tiles of the layer's maximum level that are created already split.
///
/// No ground is left bare meanwhile. After a split, the nearest ancestor with content is the
/// holding tile: it stays until all below it have answered, and they then replace it together.
/// After a merge, the content below the new leaf is held until that has answered.
class LeafNode final : public LayerPolicyBase {
public:
    using LayerPolicyBase::LayerPolicyBase;

    void enable() override;
    void disable() override;
    void extractVisibleShape(IShapeCollector* collector) override;
    /// Every leaf is wanted, in view or not.
    bool onRoomForShape(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
    /// Only a leaf that holds up no swap: not a tile kept on show until its children have all come,
    /// nor a child that waits for its siblings.
    bool asksAgainFor(const TileKey& key) const override;
    void askForEveryLackingTile() override;

private:
    using Node = std::shared_ptr<ITileNode>;

    void onChanged();
    void onCreated();
    void onRemoved();
    void onPartitionNodePostUpdate();

    /// Provides for `node` at once if it is urgent, or else after all that are.
    void _schedule(const Node& node);
    void _createContent(const ITileNode& node, content::LoadingPriority priority);
    void _holdContentBelow(const TileKey& leaf);
    std::optional<TileKey> _findHoldingNodeForCreating(const ITileNode& node) const;
    bool _isWaiting(const TileKey& key) const;

    void _onLoadingComplete(const TileRequests::Answer& answer,
                            const std::optional<TileKey>& holder);
    void _swapCompletedChildren();
    void _onCompleteCreatingChildren(const TileKey& holder, const ContentTiles& children);

    /// Puts `shape`, which may be null, in the place of the content that is held below `key`.
    void _show(const TileKey& key, const std::shared_ptr<IShape>& shape);
    void _removeContent(const TileKey& key);

    void _extractWaitingShapes(IShapeCollector* collector) const;
    void _extractContent(IShapeCollector* collector);

    TileRequests _requests;

    /// By holding tile, the answers that wait for their siblings. A failed one is null.
    std::map<TileKey, ContentTiles> _holdingChildShapes;
    std::set<TileKey> _heldKeys;  // Content whose node a merge has dropped.
    std::vector<Node> _deferredNodes;
    std::vector<TileKey> _scratchKeys;
    std::vector<base::event::Subscription> _subscriptions;
};

}  // namespace orvex::scene::layer::policy
