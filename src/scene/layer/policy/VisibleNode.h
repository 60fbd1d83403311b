#pragma once

#include <set>
#include <vector>

#include "base/event/Subscription.h"
#include "scene/layer/policy/LayerPolicyBase.h"
#include "scene/layer/policy/TileRequests.h"

namespace orvex::scene::layer::policy {

/// Follows the tiles in view. It wants the leaves among them that are within the layer's levels
/// and, with `keepMaxLevel`, the tiles of the maximum level in place of all below them. How old
/// content gives way to new is left to the two policies that are built on it.
class VisibleNodeBase : public LayerPolicyBase {
public:
    using LayerPolicyBase::LayerPolicyBase;

    void enable() override;
    bool wantsInView(const TileKey& key) const override;
    /// Only while it wants the tile in view.
    bool asksAgainFor(const TileKey& key) const override { return wantsInView(key); }

protected:
    /// `node` is in view: it has just come into it, or become a leaf.
    virtual void _createVisibleNode(const ITileNode& node) = 0;

    /// `node` has left the view or the tree, or has been split.
    virtual void _removeVisibleNode(const ITileNode& node) = 0;

    bool _isWanted(const ITileNode& node) const;

    TileRequests _loadingCommands;
    std::vector<base::event::Subscription> _subscriptions;

private:
    void onCameraIn();
    void onCameraOut();
    void onRemoved();

    /// With `keepMaxLevel`, what happens below the maximum level does not concern the layer.
    bool _isFollowed(const ITileNode& node) const;
};

/// Drops a tile as soon as it leaves the view, splits or merges, so that the ground is bare until
/// its replacement has loaded.
class VisibleNode final : public VisibleNodeBase {
public:
    using VisibleNodeBase::VisibleNodeBase;

    void disable() override;
    bool onRoomForShape(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
    bool askNow(const TileKey& key) override;
    void askForEveryLackingTile() override;

private:
    void _createVisibleNode(const ITileNode& node) override;
    void _removeVisibleNode(const ITileNode& node) override;
    void _ask(const TileKey& key);
    void onLoadingComplete(const TileRequests::Answer& answer);
};

/// Keeps replaced tiles on screen for as long as any request is in flight, and then swaps them all
/// at once for what has arrived meanwhile. A tile that lands on bare ground is shown straight
/// away, and is brought in by the animator.
class KeepingVisibleNode : public VisibleNodeBase {
public:
    using VisibleNodeBase::VisibleNodeBase;

    void enable() override;
    void disable() override;
    void extractVisibleShape(IShapeCollector* collector) override;
    /// Asks for it again at the tile system's next update, if it is still in view then.
    void onShapeLeftOut(const TileKey& key) override;
    void askForEveryLackingTile() override;
    /// What comes takes the place of what is held, at once or, where tiles below it are kept, at
    /// the next swap.
    bool onRoomForShape(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
    /// Only while it wants the tile in view, and has no answer for it waiting for the swap.
    bool asksAgainFor(const TileKey& key) const override;
    bool askNow(const TileKey& key) override;
    /// The animator lets go of it too.
    void letGo(const TileKey& key) override { _removeContent(key); }

protected:
    /// Whether the content of `key` is on show: its tile is in view, or it is kept for the swap.
    bool _isShown(const TileKey& key) const;
    void _removeKeptContent();

private:
    void _createVisibleNode(const ITileNode& node) override;
    void _removeVisibleNode(const ITileNode& node) override;
    void _immediatleyRemoveVisibleNode(const ITileNode& node);
    /// Asks for the tile of `key` unless it is held, in flight or waiting for the swap, or its
    /// layer has it asked for later.
    void _provide(const TileKey& key);
    void _ask(const TileKey& key);

    void onLoadingComplete(const TileRequests::Answer& answer);
    void _addWatingContent(const TileKey& key, const std::shared_ptr<IShape>& shape, bool animate);
    bool _isExistFamily(const TileKey& key) const;

    void _onUpdated();
    void _askAgainForLeftOut();
    /// Makes the swap, unless a request is in flight.
    void _mergeTile();
    void _removeContent(const TileKey& key);
    void _extractWaitingShapes(IShapeCollector* collector);

    ContentTiles _waitingShapes;  // To be shown at the swap.
    std::set<TileKey> _keptKeys;  // Content to be removed at the swap.
    std::set<TileKey> _leftOut;   // Tiles that the layer could not add, to be asked for again.
    /// Whether a tile could not be added, nor its key kept in `_leftOut`, for want of memory: then
    /// the next update asks for every tile that the layer lacks.
    bool _isLeftOutLost = false;
};

/// The policy of a layer that lies on the terrain's own tiles.
class TerrainOverlayPolicy final : public KeepingVisibleNode {
public:
    using KeepingVisibleNode::extractVisibleShape;
    using KeepingVisibleNode::KeepingVisibleNode;

    /// Collects only what has ground under it: of each tile on show that the terrain layer holds
    /// too, the first renderable, drawn from its first index and without a frustum test.
    void extractVisibleShape(const std::shared_ptr<IShapeCollector>& collector);
};

}  // namespace orvex::scene::layer::policy
