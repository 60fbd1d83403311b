#pragma once

#include <memory>

#include "base/object/IObject.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"
#include "scene/layer/RoomClaims.h"
#include "scene/layer/policy/animation/IShapeAnimator.h"

namespace orvex::scene::layer::policy {

/// Room claimed among the meshes, pictures and labels of the process for one asking again, given
/// back when its last holder lets it go.
using RoomClaim = RoomClaims::Claim;

struct LayerPolicyOption {
    /// Brings in newly loaded tiles. A policy keeps a clone, or an empty animator for none.
    std::shared_ptr<animation::IShapeAnimator> animator = nullptr;

    /// Whether the tiles of the layer's maximum level stand in for all deeper ones.
    bool keepMaxLevel = false;

    /// Whether old tiles stay until they are replaced when zooming out, as they do when zooming in.
    bool zoomInOut = true;

    /// Whether a tile that waits to replace another is drawn meanwhile.
    bool drawWaitingContent = false;
};

/// Decides which tiles a layer loads, holds and draws. Owned by that layer. Frame thread only.
class ILayerPolicy : public base::object::IObject {
public:
    /// Requests what the camera needs now, and follows it from here on. The layer must have its
    /// terrain and its content manager.
    virtual void enable() = 0;

    /// Cancels every request and empties the layer.
    virtual void disable() = 0;

    /// Gives `collector` the shapes to draw in this frame.
    virtual void extractVisibleShape(IShapeCollector* collector) = 0;

    /// Loads everything afresh.
    virtual void reset() = 0;
    virtual void setLayer(ILayer* layer) = 0;
    virtual const LayerPolicyOption& getOption() const = 0;

    /// Whether the policy wants the tile of `key` for the view as it is now. A tile whose node is
    /// in view but has split, or is beyond the layer's levels, is not wanted, and what was asked
    /// for it has been cancelled.
    virtual bool wantsInView(const TileKey&) const { return false; }

    /// The layer could not add the tile of `key`, for want of memory; it holds nothing of it.
    virtual void onShapeLeftOut(const TileKey&) {}

    /// The layer could not add a tile, or let go of one for a nearer tile, nor remember which, for
    /// want of memory, which has passed:
    /// the policy asks for every tile that it wants for the view as it is now and neither holds,
    /// has in flight nor keeps for a swap. Throws as the asking throws where memory runs short.
    virtual void askForEveryLackingTile() {}

    /// The tile of `key`, which the layer holds without what found no room among the meshes or
    /// pictures of the process, would find that room now, which `claim` keeps for it; or, with no
    /// claim, the layer could not add the tile at all for want of memory, which has passed. A
    /// policy that still wants it asks for it again and keeps `claim` until the answer comes, which
    /// takes the place of what is held; a failed one leaves that as it is. Returns whether the tile
    /// is being asked for.
    virtual bool onRoomForShape(const TileKey&, const std::shared_ptr<RoomClaim>&) { return false; }

    /// Whether the policy would ask for the tile of `key`, which the layer holds, again once the
    /// room that it lacks comes (`onRoomForShape`): not where it keeps the tile on show only until
    /// what replaces it comes. The layer neither looks for room nor has other tiles let go for a
    /// tile that would not be asked for.
    virtual bool asksAgainFor(const TileKey&) const { return true; }

    /// The layer lets go of its tile of `key` so that a nearer tile of its view has its room, and
    /// asks for it again once that room is back (`onRoomForShape`). A policy that shows tiles in
    /// its own way takes it out of the layer as it takes out a tile that leaves the view; the layer
    /// takes out what it still holds of it after.
    virtual void letGo(const TileKey&) {}

    /// The tile of `key`, which the layer had its policy ask for later (`ILayer::asksLater`), may
    /// be asked for now. A policy that still wants it in view and neither holds it, has it in
    /// flight nor keeps it for a swap asks for it. Returns whether it is asked for, or was already;
    /// throws as the asking throws where memory runs short, and the layer keeps the tile's turn.
    virtual bool askNow(const TileKey&) { return false; }
};

}  // namespace orvex::scene::layer::policy
