#pragma once

#include <exception>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/event/Subscription.h"
#include "content/ContentFwd.h"
#include "scene/layer/policy/LayerPolicyBase.h"

namespace orvex::scene::layer::policy {

/// What the three panorama policies share: one request at most for each tile node, all cancelled
/// when the policy stops, and listeners on the tile system while it runs. A tile whose request
/// could not be sent, or that the layer could not add, for want of memory is asked for again at
/// the next update of the tile system while the policy still wants it, so while the camera rests
/// too.
class PanoramaPolicyBase : public LayerPolicyBase {
public:
    using LayerPolicyBase::LayerPolicyBase;

    /// Stops listening, cancels every pending request and forgets what was left out.
    void disable() override;
    /// Cancels every pending request and keeps listening, so that it allocates nothing: a move
    /// to another panorama resets the layers once all that it needs is made.
    void reset() override;
    /// Asks again for a picture that found no room, or that gave its room to a tile nearer to where
    /// the camera looks, if it is still wanted and not pending, past the memory cache, holding
    /// `claim` until it is answered; the answer takes the place of the stand-in. Returns whether it
    /// asked. With no claim, the layer could not add the tile at
    /// all: it is asked for as at first, if it is still wanted, and what the asking throws reaches
    /// the layer, which keeps the tile to ask for it at a later update.
    bool onRoomForShape(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
    /// Remembers the tile, to be asked for again at the next update of the tile system.
    void onShapeLeftOut(const TileKey& key) override;

protected:
    using Pending =
        std::unordered_map<std::shared_ptr<ITileNode>, std::shared_ptr<content::ICommand>>;

    bool _isPending(const std::shared_ptr<ITileNode>& node) const {
        return _pending.contains(node);
    }
    /// Sends the request, and remembers it under the node.
    void _send(const std::shared_ptr<ITileNode>& node, const content::LoadingOption& option,
               content::ContentCallback callback);
    /// As `_send`, for a stand-in that lacked room: past the memory cache, with `claim` held until
    /// the answer comes. Returns whether it was sent.
    bool _sendAgain(const std::shared_ptr<ITileNode>& node, const content::LoadingOption& option,
                    const std::shared_ptr<RoomClaim>& claim, content::ContentCallback callback);
    /// The node of `key` for the panorama shown, if the layer holds its tile without the room that
    /// it lacked, or does not hold it, as after it gave its room to a nearer tile, and it is not
    /// pending; null otherwise.
    std::shared_ptr<ITileNode> _wantedAgain(const TileKey& key) const;
    /// What `onRoomForShape` asks for, in each policy's way; returns whether it asked.
    virtual bool _askAgain(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) = 0;
    /// Asks for the tile of `key` as at first, if the policy wants it for the panorama shown and
    /// neither the layer holds it nor a request for it is pending. Returns whether it is pending
    /// then; throws as the asking throws where memory runs short.
    virtual bool _askForLacking(const TileKey& key) = 0;
    /// Copies the tiles that the tile system has just made, since a request that is answered at
    /// once may change its lists; where memory runs out, logs it, and every tile that the layer
    /// lacks is asked for at the next update.
    bool _copyCreatedNodes(std::vector<std::shared_ptr<ITileNode>>& created);
    /// The error line of a tile whose request could not be sent; it is asked for again at the
    /// next update.
    void _reportLeftOut(const TileKey& key, const std::exception& error);
    /// Keeps `key` to be asked for at the next update, which it has the terrain make; where memory
    /// is too short even for that, every tile that the layer lacks is asked for then.
    void _rememberLeftOut(const TileKey& key) noexcept;
    /// Listens to the end of each update of the tile system, to ask for what was left out.
    void _listenForUpdates();
    void _askForLeftOut();
    const std::string& _currentPanoramaId() const;
    void _cancelAll();

    Pending _pending;
    base::event::Subscription _listener;
    base::event::Subscription _updates;
    /// The tiles whose request could not be sent, or that the layer could not add.
    std::set<TileKey> _leftOut;
    /// Whether such a tile could not be kept in `_leftOut` either, for want of memory.
    bool _isLeftOutLost = false;
};

/// Asks for the whole picture of each panorama as soon as the tile system makes its preview node,
/// before anything else.
class PanoramaPreviewLayerPolicy final : public PanoramaPolicyBase {
public:
    using PanoramaPolicyBase::PanoramaPolicyBase;

    void enable() override;
    /// Asks for the preview of the panorama shown, if it is neither shown nor pending.
    void askForEveryLackingTile() override;
    /// Asks again for the preview of the panorama shown, if it is neither shown nor pending, as
    /// after a request that memory ran out for.
    void askAgain();
    void onPreviewNodeCreated(const base::event::Event& event,
                              const std::shared_ptr<base::object::IObject>& node);
    content::ContentCallback onLoadingComplete(const std::shared_ptr<ITileNode>& node,
                                               const std::string& panoId);

private:
    void _load(const std::shared_ptr<ITileNode>& node);
    bool _askAgain(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
    bool _askForLacking(const TileKey& key) override;
    bool _askForPreview();
};

/// Asks for the tiles of levels 1 and 2 as the tile system makes their nodes, those in view at the
/// current level first; draws the tiles of the panorama being left below the new ones.
class PanoramaTileLayerPolicy final : public PanoramaPolicyBase {
public:
    using PanoramaPolicyBase::PanoramaPolicyBase;

    void enable() override;
    void extractVisibleShape(IShapeCollector* collector) override;
    /// Asks for every tile that the tile system has made for the panorama shown and the layer
    /// lacks, as each was asked for when it was made.
    void askForEveryLackingTile() override;
    void onNodeEvent();
    content::ContentCallback onLoadingComplete(const std::shared_ptr<ITileNode>& node,
                                               const std::string& panoId);

private:
    void _load(const std::shared_ptr<ITileNode>& node, content::LoadingPriority priority);
    bool _askAgain(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
    bool _askForLacking(const TileKey& key) override;
    /// High for a tile in view at the current level.
    content::LoadingPriority _priorityOf(const std::shared_ptr<ITileNode>& node) const;
};

/// Asks, last of all, for the masks of the two lowest rows of level 1, for panoramas whose camera
/// shows its vehicle.
class PanoramaMaskingLayerPolicy final : public PanoramaPolicyBase {
public:
    static constexpr int kMaskedRows = 2;

    using PanoramaPolicyBase::PanoramaPolicyBase;

    void enable() override;
    /// Asks for every mask that the layer lacks, if the panorama shown shows its vehicle.
    void askForEveryLackingTile() override;
    /// Has the memory cache forget the mask of `key`, which gives its room to a nearer tile.
    void letGo(const TileKey& key) override;
    void onNodeEvent();
    content::ContentCallback onLoadingComplete(const std::shared_ptr<ITileNode>& node,
                                               const TileKey& key);

private:
    void _load(const std::shared_ptr<ITileNode>& node, content::LoadingPriority priority);
    bool _askAgain(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
    bool _askForLacking(const TileKey& key) override;
    bool _showsVehicle() const;
    content::LoadingOption _maskRequest(const TileKey& key) const;
};

}  // namespace orvex::scene::layer::policy

namespace orvex::scene::factory {

/// The policies of the panorama layers.
class PanoramaLayerPolicyFactory {
public:
    using Policy = std::shared_ptr<layer::policy::ILayerPolicy>;
    static Policy CreatePanoramaPreviewLayerPolicy(const layer::policy::LayerPolicyOption& option);
    static Policy CreatePanoramaTileLayerPolicy(const layer::policy::LayerPolicyOption& option);
    static Policy CreatePanoramaMaskingLayerPolicy(const layer::policy::LayerPolicyOption& option);
};

}  // namespace orvex::scene::factory
