#pragma once

#include <memory>
#include <string>

#include "scene/layer/ILayer.h"
#include "scene/layer/policy/ILayerPolicy.h"

namespace orvex::scene::factory {

/// Makes layers, their loading policies and the policies' animators. A layer is not added to any
/// scene. Frame thread only.
struct LayerFactory {
    using LayerPolicyOption = layer::policy::LayerPolicyOption;
    using IShapeAnimator = layer::policy::animation::IShapeAnimator;
    using ShapeAnimatorOption = layer::policy::animation::ShapeAnimatorOption;

    static std::shared_ptr<ILayer> CreateLayer(const std::string& id);
    static std::shared_ptr<ILayer> CreateDummyLayer(const std::string& id);
    static std::shared_ptr<ILayer> CreateOrderedLayer(const std::string& id);
    static std::shared_ptr<ILayer> CreateVyrLayer(const std::string& id);

    /// Registered with the view's label manager under `id`, until its owner removes it there.
    static std::shared_ptr<ILayer> CreateLabelLayer(const view::IRenderView& view,
                                                    const std::string& id);

    /// Also an `IZoneLayer`, and an `IDetailZoneLayer` that follows one.
    static std::shared_ptr<ILayer> CreateZoneLayer(view::IRenderView& view, const std::string& id);
    static std::shared_ptr<ILayer> CreateDetailZoneLayer(const std::shared_ptr<ILayer>& parent,
                                                         const std::string& id);

    /// A sub-layer is added to `parent`, and owned by the caller. Null if `parent` is no vector
    /// tile layer. One for labels is registered with the view's label manager too.
    static std::shared_ptr<ILayer> CreateSubLayer(ILayer* parent, const std::string& id);
    static std::shared_ptr<ILayer> CreateSubRasterMeshLayer(ILayer* parent, const std::string& id);
    static std::shared_ptr<ILayer> CreateSubLabelLayer(const view::IRenderView& view,
                                                       ILayer* parent, const std::string& id);

    static std::shared_ptr<ILayerPolicy> CreateEmptyLayerPolicy();
    static std::shared_ptr<ILayerPolicy> CreateTreeLeafNode(const LayerPolicyOption& option);
    static std::shared_ptr<ILayerPolicy> CreateVisibleNode(const LayerPolicyOption& option);
    static std::shared_ptr<ILayerPolicy> CreateKeepingVisibleNode(const LayerPolicyOption& option);
    static std::shared_ptr<ILayerPolicy> CreateVisibleAndAdjacentNode(
        const LayerPolicyOption& option, int range);
    static std::shared_ptr<ILayerPolicy> CreateAutoRemoveUnvisibleContent(
        const LayerPolicyOption& option);

    /// The policy of such a layer, not the layer.
    static std::shared_ptr<ILayerPolicy> CreateTerrainOverlayLayer();

    /// An unknown type gives the empty animator.
    static std::shared_ptr<IShapeAnimator> CreateShapeAnimator(view::IRenderView& view,
                                                               const ShapeAnimatorOption& option);
    static std::shared_ptr<IShapeAnimator> CreateEmptyShapeAnimator();
};

/// Makes the layers of raster tiles, terrain overlays and 3D models.
struct MapLayerFactory {
    static std::shared_ptr<ILayer> CreateWtmTerrain2dLayer(const std::string& id);
    static std::shared_ptr<ILayer> CreateTerrainOverlayLayer(const std::string& id);
    static std::shared_ptr<ILayer> CreateQsmLayer(const std::string& id);
};

}  // namespace orvex::scene::factory
