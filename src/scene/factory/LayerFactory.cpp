/*
 * Builds layers, sublayers, policies and shape animators, and returns them by interface so that
 * callers need not know the concrete classes. Layers go through `makeLayer`, which also sets the
 * id. Sublayers go through `makeSubLayer`, which ties them to a `VyrLayer` parent and gives null
 * for any other. Label layers pass through `registerLabels` as well, which enters them with the
 * view's label manager. Adding a layer to a scene is left to the caller.
 */
#include "scene/factory/LayerFactory.h"

#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "scene/layer/LabelLayer.h"
#include "scene/layer/MapLayers.h"
#include "scene/layer/OrderedLayer.h"
#include "scene/layer/ZoneLayer.h"
#include "scene/layer/policy/LeafNode.h"
#include "scene/layer/policy/VisibleAndAdjacentNode.h"
#include "scene/layer/policy/VisibleNode.h"
#include "scene/layer/policy/animation/ShapeAnimators.h"
#include "view/IRenderView.h"

namespace orvex::scene::factory {

namespace {

namespace policy = layer::policy;
namespace animation = layer::policy::animation;

// Forwards `arguments` to the constructor and sets the id afterwards, so a layer can't read this
// id while it is being constructed.
template <class Kind, class... Arguments>
std::shared_ptr<Kind> makeLayer(const std::string& id, Arguments&&... arguments) {
    auto made = std::make_shared<Kind>(std::forward<Arguments>(arguments)...);
    made->setId(id);
    return made;
}

template <class Kind>
std::shared_ptr<Kind> makeSubLayer(ILayer* parent, const std::string& id) {
    // Null when `parent` is null or is no `VyrLayer`; nothing is made then, and the caller gets
    // null back.
    auto* vyrLayer = dynamic_cast<layer::VyrLayer*>(parent);
    if (!vyrLayer) {
        return nullptr;
    }
    auto subLayer = makeLayer<Kind>(id, *vyrLayer);
    // The id is already set when the parent gets to see the sublayer. The parent is given a plain
    // pointer, so this call hands it no share in the ownership, which goes to the caller.
    vyrLayer->addSubLayer(subLayer.get());
    return subLayer;
}

// Passes `made` through, null included, so that it can wrap `makeSubLayer` directly. The layer is
// entered under its own id, which `makeLayer` has set by then. The view must already have its
// geometry manager and label manager, as both are called on here.
template <class Kind>
std::shared_ptr<ILayer> registerLabels(const view::IRenderView& view, std::shared_ptr<Kind> made) {
    if (made) {
        view.getGeometryManager()->getLabelManager()->addLabelLayer(made->getId(), made);
    }
    return made;
}

}  // namespace

std::shared_ptr<ILayer> LayerFactory::CreateLayer(const std::string& id) {
    return makeLayer<layer::Layer<ILayer>>(id);
}

std::shared_ptr<ILayer> LayerFactory::CreateDummyLayer(const std::string& id) {
    return makeLayer<layer::DummyLayer>(id);
}

std::shared_ptr<ILayer> LayerFactory::CreateOrderedLayer(const std::string& id) {
    return makeLayer<layer::OrderedLayer>(id);
}

std::shared_ptr<ILayer> LayerFactory::CreateVyrLayer(const std::string& id) {
    return makeLayer<layer::VyrLayer>(id);
}

std::shared_ptr<ILayer> LayerFactory::CreateLabelLayer(const view::IRenderView& view,
                                                       const std::string& id) {
    return registerLabels(view, makeLayer<layer::LabelLayer>(id, view));
}

std::shared_ptr<ILayer> LayerFactory::CreateZoneLayer(view::IRenderView& view,
                                                      const std::string& id) {
    return makeLayer<layer::ZoneLayer>(id, view);
}

// The parent may be any `ILayer` here: it goes to the constructor as a shared pointer, with no
// cast and without the `addSubLayer` step that sublayers get.
std::shared_ptr<ILayer> LayerFactory::CreateDetailZoneLayer(const std::shared_ptr<ILayer>& parent,
                                                            const std::string& id) {
    return makeLayer<layer::DetailZoneLayer>(id, parent);
}

// Test the result before adding it to a scene: it is null for an unfit parent, and
// `SceneManagerBase::addLayer` calls into its argument at once.
std::shared_ptr<ILayer> LayerFactory::CreateSubLayer(ILayer* parent, const std::string& id) {
    return makeSubLayer<layer::VyrSubLayer>(parent, id);
}

std::shared_ptr<ILayer> LayerFactory::CreateSubRasterMeshLayer(ILayer* parent,
                                                               const std::string& id) {
    return makeSubLayer<layer::RasterMeshSubLayer>(parent, id);
}

// With an unfit parent nothing is entered with the label manager either, and the result is null.
std::shared_ptr<ILayer> LayerFactory::CreateSubLabelLayer(const view::IRenderView& view,
                                                          ILayer* parent, const std::string& id) {
    return registerLabels(view, makeSubLayer<layer::LabelSubLayer>(parent, id));
}

std::shared_ptr<ILayerPolicy> LayerFactory::CreateEmptyLayerPolicy() {
    return std::make_shared<policy::EmptyLayerPolicy>(LayerPolicyOption());
}

std::shared_ptr<ILayerPolicy> LayerFactory::CreateTreeLeafNode(const LayerPolicyOption& option) {
    return std::make_shared<policy::LeafNode>(option);
}

std::shared_ptr<ILayerPolicy> LayerFactory::CreateVisibleNode(const LayerPolicyOption& option) {
    return std::make_shared<policy::VisibleNode>(option);
}

std::shared_ptr<ILayerPolicy> LayerFactory::CreateKeepingVisibleNode(
    const LayerPolicyOption& option) {
    return std::make_shared<policy::KeepingVisibleNode>(option);
}

// `range` goes to the policy just as it is given; no limit is set here.
std::shared_ptr<ILayerPolicy> LayerFactory::CreateVisibleAndAdjacentNode(
    const LayerPolicyOption& option, int range) {
    return std::make_shared<policy::VisibleAndAdjacentNode>(option, range);
}

std::shared_ptr<ILayerPolicy> LayerFactory::CreateAutoRemoveUnvisibleContent(
    const LayerPolicyOption& option) {
    return std::make_shared<policy::AutoRemoveUnvisibleContent>(option);
}

// Makes a policy, despite the name, and with default options; the layer comes from
// `MapLayerFactory::CreateTerrainOverlayLayer`.
std::shared_ptr<ILayerPolicy> LayerFactory::CreateTerrainOverlayLayer() {
    return std::make_shared<policy::TerrainOverlayPolicy>(LayerPolicyOption());
}

std::shared_ptr<animation::IShapeAnimator> LayerFactory::CreateShapeAnimator(
    view::IRenderView& view, const ShapeAnimatorOption& option) {
    switch (option.type) {
        case animation::ShapeAnimatorType::FadeIn:
            return std::make_shared<animation::FadeInShapeAnimator>(view, option);
        case animation::ShapeAnimatorType::GrowUp:
            return std::make_shared<animation::GrowUpShapeAnimator>(view, option);
        case animation::ShapeAnimatorType::ScaleUp:
            return std::make_shared<animation::ScaleUpShapeAnimator>(view, option);
        // Any other type gets the empty animator, which takes neither the view nor the option, so
        // the result is never null and callers need no test.
        default:
            return CreateEmptyShapeAnimator();
    }
}

std::shared_ptr<animation::IShapeAnimator> LayerFactory::CreateEmptyShapeAnimator() {
    return std::make_shared<animation::EmptyShapeAnimator>();
}

// Like the other makers of `MapLayerFactory`, this needs the id alone: the layer is given no view
// and is registered nowhere here.
std::shared_ptr<ILayer> MapLayerFactory::CreateWtmTerrain2dLayer(const std::string& id) {
    return makeLayer<layer::WtmTerrain2dLayer>(id);
}

std::shared_ptr<ILayer> MapLayerFactory::CreateTerrainOverlayLayer(const std::string& id) {
    return makeLayer<layer::TerrainOverlayLayer>(id);
}

std::shared_ptr<ILayer> MapLayerFactory::CreateQsmLayer(const std::string& id) {
    return makeLayer<layer::QsmLayer>(id);
}

}  // namespace orvex::scene::factory
