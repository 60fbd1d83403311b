#pragma once

#include <vector>

#include "base/object/ObjectBase.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/policy/ILayerPolicy.h"
#include "scene/layer/policy/TileRequests.h"

namespace orvex::scene::layer::policy {

/// The layer and the option of a policy, and its ways to the terrain.
class LayerPolicyBase : public base::object::ObjectBase<ILayerPolicy> {
public:
    explicit LayerPolicyBase(const LayerPolicyOption& option);

    /// Offers all the content of a visible layer, in key order.
    void extractVisibleShape(IShapeCollector* collector) override;

    /// Disables the policy and enables it again.
    void reset() override;
    void setLayer(ILayer* layer) override { _layer = layer; }
    const LayerPolicyOption& getOption() const override { return _option; }

protected:
    /// Lets `shape` add its renderables, and records it if it did. Returns whether it did.
    static bool _collect(const std::shared_ptr<IShape>& shape, IShapeCollector* collector);

    /// Records `shape` even if it adds no renderable, since its labels may still be in view.
    static void _collectAlways(const std::shared_ptr<IShape>& shape, IShapeCollector* collector);

    ITileSystem& _getTileSystem() const;
    const ITileTraverser& _getTraverser() const;
    int _getCurrentLevel() const;
    bool _isBelowMinLevel() const { return _getCurrentLevel() < _layer->getMinLevel(); }

    bool _hasContent(const TileKey& key) const { return _layer->getContentTiles().contains(key); }

    /// A copy, to walk while the layer changes.
    std::vector<TileKey> _copyContentKeys() const;

    /// Asks for the tile of `key` again with `requests`, past the memory cache, which holds what
    /// was short of room, unless it is in flight already; `claim` is held until the answer comes.
    /// Only an answer that is a shape reaches `onShape`, which takes away what the layer holds of
    /// the tile first, since a layer keeps the first shape of a key.
    void _askAgain(TileRequests& requests, const TileKey& key,
                   const std::shared_ptr<RoomClaim>& claim, TileRequests::Callback onShape);
    void _removeAllContent();

    ILayer* _layer = nullptr;

private:
    LayerPolicyOption _option;
};

/// Loads nothing: the layer holds what its owner puts there.
class EmptyLayerPolicy : public LayerPolicyBase {
public:
    using LayerPolicyBase::LayerPolicyBase;

    void enable() override {}
    void disable() override { _removeAllContent(); }
    void reset() override {}
};

/// Loads nothing, and drops each shape in the first frame in which it is out of view. It disables
/// the layer once the camera is above the layer's minimum level.
class AutoRemoveUnvisibleContent final : public EmptyLayerPolicy {
public:
    using EmptyLayerPolicy::EmptyLayerPolicy;

    void extractVisibleShape(IShapeCollector* collector) override;

private:
    std::vector<TileKey> _removalList;  // A member for the sake of its capacity.
};

}  // namespace orvex::scene::layer::policy
