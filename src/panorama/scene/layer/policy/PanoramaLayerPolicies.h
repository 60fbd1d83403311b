#pragma once

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/event/Subscription.h"
#include "content/ContentFwd.h"
#include "scene/layer/policy/LayerPolicyBase.h"

namespace orvex::scene::layer::policy {

/// What the three panorama policies share: one request at most for each tile node, all cancelled
/// when the policy stops, and a listener on the tile system while it runs.
class PanoramaPolicyBase : public LayerPolicyBase {
public:
    using LayerPolicyBase::LayerPolicyBase;

    /// Stops listening and cancels every pending request.
    void disable() override;
    /// Cancels every pending request and keeps listening, so that it allocates nothing: a move
    /// to another panorama resets the layers once all that it needs is made.
    void reset() override;
    /// Asks again for a picture that found no room, if it is still wanted and not pending, past
    /// the memory cache, holding `claim` until it is answered; the answer takes the place of the
    /// stand-in. Returns whether it asked.
    bool onRoomForShape(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;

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
    /// The node whose tile of `key` the layer holds for the panorama shown, if it lacked room and
    /// is not pending; null otherwise.
    std::shared_ptr<ITileNode> _wantedAgain(const TileKey& key) const;
    /// What `onRoomForShape` asks for, in each policy's way; returns whether it asked.
    virtual bool _askAgain(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) = 0;
    /// Copies the tiles that the tile system has just made, since a request that is answered at
    /// once may change its lists; where memory runs out, logs that none of them is asked for.
    bool _copyCreatedNodes(std::vector<std::shared_ptr<ITileNode>>& created) const;
    /// The error line of a tile whose request could not be sent.
    void _reportLeftOut(const std::shared_ptr<ITileNode>& node, const std::exception& error) const;
    const std::string& _currentPanoramaId() const;
    void _cancelAll();

    Pending _pending;
    base::event::Subscription _listener;
};

/// Asks for the whole picture of each panorama as soon as the tile system makes its preview node,
/// before anything else.
class PanoramaPreviewLayerPolicy final : public PanoramaPolicyBase {
public:
    using PanoramaPolicyBase::PanoramaPolicyBase;

    void enable() override;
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
};

/// Asks for the tiles of levels 1 and 2 as the tile system makes their nodes, those in view at the
/// current level first; draws the tiles of the panorama being left below the new ones.
class PanoramaTileLayerPolicy final : public PanoramaPolicyBase {
public:
    using PanoramaPolicyBase::PanoramaPolicyBase;

    void enable() override;
    void extractVisibleShape(IShapeCollector* collector) override;
    void onNodeEvent();
    content::ContentCallback onLoadingComplete(const std::shared_ptr<ITileNode>& node,
                                               const std::string& panoId);

private:
    void _load(const std::shared_ptr<ITileNode>& node, content::LoadingPriority priority);
    bool _askAgain(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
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
    void onNodeEvent();
    content::ContentCallback onLoadingComplete(const std::shared_ptr<ITileNode>& node,
                                               const TileKey& key);

private:
    void _load(const std::shared_ptr<ITileNode>& node, content::LoadingPriority priority);
    bool _askAgain(const TileKey& key, const std::shared_ptr<RoomClaim>& claim) override;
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
