#pragma once

#include <set>
#include <vector>

#include "base/event/Subscription.h"
#include "scene/layer/policy/LayerPolicyBase.h"
#include "scene/layer/policy/TileRequests.h"

namespace orvex::scene::layer::policy {

/// Loads the leaves around the view as well as those in it, so that a pan finds them ready.
///
/// A tile that is no longer wanted becomes time-limited: it is drawn for as long as any request in
/// flight shares ground with it, and is removed by the first extraction that finds none.
class VisibleAndAdjacentNode final : public LayerPolicyBase {
public:
    /// Leaves up to `range` levels coarser than the camera's are loaded.
    VisibleAndAdjacentNode(const LayerPolicyOption& option, int range);

    void enable() override;
    void disable() override;

    /// Tiles coarser than the camera's level come first, and among those the time-limited ones.
    void extractVisibleShape(IShapeCollector* collector) override;
    /// A tile that is still wanted is asked for again; not a time-limited one, which is kept on
    /// show only until what replaces it comes.
    bool onRoomForShape(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
    bool asksAgainFor(const TileKey& key) const override { return !_timeLimitedKeys.contains(key); }
    void askForEveryLackingTile() override { onChanged(); }

private:
    void onChanged();
    void onRemoved();

    /// The coarsest level that is loaded.
    std::int64_t _getBaseLevel() const;
    void _createVisibleNode(const ITileNode& node);
    void _removeVisibleNode(const ITileNode& node);
    void onLoadingComplete(const TileRequests::Answer& answer);

    void _removeExpiredContent();
    void _limitUnwantedContent();
    bool _isExpired(const TileKey& key) const;

    const int _range;
    TileRequests _commands;
    std::set<TileKey> _timeLimitedKeys;
    base::event::Subscription _updated;
    base::event::Subscription _removed;
};

}  // namespace orvex::scene::layer::policy
