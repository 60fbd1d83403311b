/*
 * Runs the placement of a view's labels for each frame and turns the result into shapes for
 * drawing. Policies, keyed by name, are sorted by z-order and split into a foreground and a
 * background plane. prepareShape then lets the layers supply labels, collects and sorts
 * candidates, deploys them and writes vertices, and finishShape publishes both planes' collectors.
 * The policies share one competition record, whose hierarchy is created by initialize, so that
 * call must come before enable and before the first frame. Changes to the policy table only mark
 * the order as stale, and the next prepareShape rebuilds it.
 */
#include "geometry/label/LabelManager.h"

#include <algorithm>
#include <functional>
#include <ranges>
#include <utility>

#include "base/container/ByteArray.h"
#include "geometry/label/ILabelLayer.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "geometry/label/policy/collection/LabelCollector.h"
#include "geometry/label/shape/LabelAtlas.h"
#include "geometry/label/shape/LabelShapeDataComponent.h"
#include "geometry/label/transition/LabelTransitionFactory.h"
#include "geometry/primitive/PrimitiveData.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/device/IGraphicsDevice.h"
#include "physics/bvh/ILabelBVHNode.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/node/camera/ICamera.h"
#include "scene/traverser/ShapeCollector.h"
#include "scene/traverser/ShapeCollectorTable.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::geometry::label {

namespace {

using policy::ILabelPolicy;
using serialization::PrimitiveData;
using transition::LabelTransitionFactory;

constexpr std::uint32_t kQuadCapacity = ShapeDataComponents::kQuadCapacity;

/// Labels this many pixels off the screen are placed too, so that they do not pop in at its edge.
constexpr int kScreenMargin = 50;

/// The bounds of a label's height, in heights of the camera.
constexpr double kLowerHeight = 0.7;
// With the camera at a height of 1,000 the bounds are 700 and 1,200.
constexpr double kUpperHeight = 1.2;

/// Transitions count time in frames of this length, sixty to their second.
constexpr float kFrameMilliseconds = 16.6f;
constexpr float kFramesPerSecond = 60.0f;

std::int32_t zOrderOf(const std::shared_ptr<ILabelPolicy>& policy) {
    return policy->getPolicyData().zOrder;
}

}  // namespace

// Returns plain pointers that the manager's arrays own. They are null until initialize has filled
// the arrays, and a kind outside the arrays makes at throw.
transition::Transition LabelManager::Animators::get(const style::TransitionData& data) const {
    return {entrance.at(static_cast<std::size_t>(data.entrance)).get(),
            exit.at(static_cast<std::size_t>(data.exit)).get()};
}

// Passes a callable instead of a component, because the hierarchy, index buffer and atlas that
// _makeComponent hands over are still null while the manager is being constructed.
LabelManager::Plane::Plane(LabelManager& manager)
    : components([&manager] { return manager._makeComponent(); }) {}

LabelManager::LabelManager(view::IRenderView* view) : _view(view) {}

void LabelManager::exitShape(const ILabelsContainer& container) {
    container.extractExitLables(_policies);
}

void LabelManager::enable() {
    _competition.hierarchy->build();
    _viewportChanged = _view->subscribe(view::RenderViewEventType::ViewportChanged, this,
                                        &LabelManager::onResizeViewport);
    for (const auto& [name, policy] : _policies) {
        policy->enable();
    }
}

void LabelManager::disable() {
    for (const auto& [name, policy] : _policies) {
        policy->disable();
    }
    // Dropping the subscription stops resize events from reaching the manager while it is
    // disabled.
    _viewportChanged.reset();
}

void LabelManager::initialize() {
    // The id is read here for the dummy layer and again in finishShape for the table, so setId has
    // to come before this for the two names to agree.
    _initializePlane(_foreground, _id);
    _initializePlane(_background, _backgroundId);
    _makeIndexBuffer();
    _makeAnimators();
    _competition.hierarchy =
        physics::factory::PhysicsFactory::CreateLabelBVH(*_view, _competition.clickableNames);
}

void LabelManager::release() {
    _releasePlane(_foreground);
    _releasePlane(_background);
    for (const auto& [name, policy] : _policies) {
        policy->release();
    }
    _atlas.reset();
    // The released policies stay in the table, but with an empty order and no sorting pending,
    // prepareShape returns early until a policy is added or a sorting is requested.
    _ordered.clear();
    _sortNeeded = false;
    _indexBuffer.reset();
    // A layer that dies here may come back to take its name out.
    std::exchange(_labelLayers, {});
}

void LabelManager::addLabelLayer(const std::string& name, std::shared_ptr<ILabelLayer> layer) {
    // A name already in use keeps its first layer and the new one is dropped, unlike addPolicy,
    // which replaces.
    _labelLayers.try_emplace(name, std::move(layer));
}

void LabelManager::removeLabelLayer(const std::string& name) {
    // Extracting unlinks the entry before the layer can be destroyed, so a destructor that calls
    // back into the manager meets a consistent map. An unknown name does nothing.
    _labelLayers.extract(name);
}

void LabelManager::extractShape(scene::ShapeCollectorTable* table) {
    prepareShape();
    finishShape(table);
}

void LabelManager::prepareShape() {
    // Set first, so that an early return or an exception leaves finishShape with nothing to
    // publish.
    _prepared = Prepared::Nothing;
    // Sorted again until a sorting runs whole: one that memory ran short for would leave the
    // policies that came since out of every later frame.
    if (_sortNeeded) {
        _updateOrder();
        _sortNeeded = false;
    }
    _reset();
    if (_ordered.empty()) {
        return;
    }

    // The layers fill the policies before collection, which reads what the policies hold.
    for (const auto& [name, layer] : _labelLayers) {
        layer->extractVisibleLables(_policies);
    }
    _collectPoies();
    _sortPoies();
    _deployPoies();

    // Elapsed time in seconds, counted in nominal frames: a tick of 33.2 milliseconds is 2 frames,
    // which gives 2 / 60, or about 0.033.
    const float factor =
        static_cast<float>(_view->getTickMilliseconds()) / kFrameMilliseconds / kFramesPerSecond;
    // This is a view into _ordered, not a copy, so the order must not change until both planes are
    // written.
    const Policies policies = _ordered;
    // Lengths are meaningful only after deployment. A frame without labels leaves the atlas alone,
    // and does not create one.
    if (std::ranges::any_of(policies, [](const auto& policy) { return policy->getLength() > 0; })) {
        _beginAtlasFrame();
    }
    bool moving = _makePoieVertex(_foreground, policies.first(_foregroundCount), factor);
    // The compound assignment does not short-circuit, so the background is written even when the
    // foreground is already moving.
    moving |= _makePoieVertex(_background, policies.subspan(_foregroundCount), factor);
    _prepared = moving ? Prepared::Moving : Prepared::Still;
}

void LabelManager::finishShape(scene::ShapeCollectorTable* table) {
    // Taking the state out means that one preparation is published once at most.
    const Prepared prepared = std::exchange(_prepared, Prepared::Nothing);
    if (prepared == Prepared::Nothing) {
        // With nothing prepared, buffers that mapVertices may have mapped still have to be
        // unmapped, and no collector enters the table.
        _foreground.components.unmapVertices();
        _background.components.unmapVertices();
        return;
    }
    _foreground.components.extractVisibleShape(_foreground.collector);
    _background.components.extractVisibleShape(_background.collector);
    if (prepared == Prepared::Moving) {
        // A transition in progress needs another frame to advance, even if nothing else in the
        // view changes.
        _view->needDrawingAtNextFrame();
    }
    table->insert(_id, _foreground.collector);
    table->insert(_backgroundId, _background.collector);
}

void LabelManager::mapVertices() {
    _foreground.components.mapVertices();
    _background.components.mapVertices();
}

bool LabelManager::paintAside() {
    return _painter->paintOne();
}

void LabelManager::updateTerrainHeight(const scene::TileKey& key) {
    for (const auto& [name, layer] : _labelLayers) {
        layer->updateTerrainHeight(key);
    }
}

void LabelManager::addPolicy(std::shared_ptr<ILabelPolicy> policy) {
    // The policy needs the shared competition record before it can take part in a frame, so it is
    // set before the policy enters the table.
    policy->setReferenceData({&_competition});
    std::shared_ptr<ILabelPolicy>& entry = _policies[policy->getName()];
    if (entry) {
        // A policy of the same name is released before being replaced. _ordered still holds it
        // until the next prepareShape sorts again.
        entry->release();
    }
    entry = std::move(policy);
    _sortNeeded = true;
}

void LabelManager::removePolicy(const std::string& name) {
    if (const auto removed = _policies.extract(name)) {
        removed.mapped()->release();
    }
    _sortNeeded = true;
}

const std::shared_ptr<ILabelPolicy>& LabelManager::getPolicy(const std::string& name) const {
    // A static null pointer lets an unknown name return a reference too. A reference to a found
    // entry lasts only until that entry is removed.
    static const std::shared_ptr<ILabelPolicy> none;
    const auto found = _policies.find(name);
    return found != _policies.end() ? found->second : none;
}

void LabelManager::clearAllTransitionLabels() {
    // Walks the sorted order, so a policy added since the last sorting is not reached.
    for (const auto& policy : _ordered) {
        policy->clearTransitionLabels();
    }
}

transition::Transition LabelManager::getIconTransition(const style::TransitionData& data) const {
    return _iconAnimators.get(data);
}

transition::Transition LabelManager::getTextTransition(const style::TransitionData& data) const {
    return _textAnimators.get(data);
}

void LabelManager::_initializePlane(Plane& plane, const std::string& id) {
    plane.collector = std::make_shared<scene::traverser::ShapeCollector>();
    plane.dummyLayer = scene::factory::LayerFactory::CreateDummyLayer(id);
    _view->getSceneManager()->addLayer(plane.dummyLayer, /*isTerrainLayer=*/false);
}

void LabelManager::_releasePlane(Plane& plane) {
    // The exchange makes a second release skip the layer, and the check below covers a plane that
    // was never initialized.
    if (const auto layer = std::exchange(plane.dummyLayer, nullptr)) {
        _view->getSceneManager()->removeLayer(layer);
        layer->release();
    }
    if (plane.collector) {
        plane.collector->reset();
    }
    plane.components.release();
}

void LabelManager::_makeIndexBuffer() {
    // Indices are 16 bits wide, so at four vertices to a quad a buffer can address 65,536 / 4 =
    // 16,384 quads at most.
    constexpr std::uint32_t kIndexCount = kQuadCapacity * PrimitiveData::kQuadIndexCount;
    _indexBuffer = _view->getGraphicsDevice()->createIndexBuffer(
        graphics::DataType::UInt16, graphics::BufferUsageType::StreamDraw, kIndexCount);
    base::container::ByteArray indices(_indexBuffer->getByteLength());
    PrimitiveData::FillSpriteQuadIndices(indices, kQuadCapacity);
    _indexBuffer->upload(indices, 0, kIndexCount);
}

void LabelManager::_makeAnimators() {
    for (std::size_t kind = 0; kind < Animators::kKindCount; ++kind) {
        // The array index is the numeric value of the transition type, and Animators::get relies
        // on the same mapping.
        const auto type = static_cast<style::TransitionType>(kind);
        _iconAnimators.entrance[kind] = LabelTransitionFactory::CreateEntranceIcon(type);
        _iconAnimators.exit[kind] = LabelTransitionFactory::CreateExitIcon(type);
        _textAnimators.entrance[kind] = LabelTransitionFactory::CreateEntranceText(type);
        _textAnimators.exit[kind] = LabelTransitionFactory::CreateExitText(type);
    }
}

std::shared_ptr<ILabelShapeDataComponent> LabelManager::_makeComponent() const {
    // Hands over the atlas as it is now, so _beginAtlasFrame has to run before a component is
    // requested.
    return std::make_shared<LabelShapeDataComponent>(_view, _competition.hierarchy, _indexBuffer,
                                                     kQuadCapacity, _atlas);
}

void LabelManager::_beginAtlasFrame() {
    if (!_atlas) {
        _atlas = std::make_shared<LabelAtlas>(*_view->getGraphicsDevice(), _painter);
    }
    const base::toolkit::RectangleI screen = _view->getViewportRectangle();
    // Negative sizes are clamped before the conversion, which would otherwise wrap them to huge
    // values, and the product is taken in 64 bits so that it cannot overflow an int.
    _atlas->fitScreen(std::uint64_t(std::max(screen.width, 0)) *
                      std::uint64_t(std::max(screen.height, 0)));
    _atlas->beginFrame();
}

void LabelManager::onResizeViewport() {
    _competition.hierarchy->build();
}

void LabelManager::_updateOrder() {
    const auto policies = std::views::values(_policies);
    _ordered.assign(policies.begin(), policies.end());
    // Highest z-order comes first. The table is sorted by name and the sort is stable, so equal
    // z-orders stay in name order.
    std::ranges::stable_sort(_ordered, std::greater(), zOrderOf);
    const auto firstBackground = std::ranges::find_if(
        _ordered, [](const auto& policy) { return policy->getPolicyData().background; });
    // The split is at the first background policy, and whatever sorts after it joins the
    // background as well. For z-orders 5, 3 and 1 with only the 3 flagged, the count is 1. With
    // none flagged, all are foreground.
    _foregroundCount = static_cast<std::size_t>(firstBackground - _ordered.begin());
}

void LabelManager::_reset() {
    // Last frame's results are cleared in the policies and in the shared names and hierarchy
    // together, so old placements do not compete with new ones.
    for (const auto& policy : _ordered) {
        policy->reset();
    }
    _competition.competitionNames.clear();
    _competition.clickableNames.clear();
    _competition.hierarchy->reset();
}

void LabelManager::_collectPoies() {
    const auto screen = _view->getViewport().getLocalMarginedViewport(kScreenMargin);
    const auto& camera = *_view->getSceneManager()->getCamera();
    const double cameraHeight = camera.getAbsolutePosition().z;
    const policy::collection::CollectorParam param{
        .minimum = math::Vector2f(screen.x, screen.y),
        .maximum = math::Vector2f(screen.x + screen.width, screen.y + screen.height),
        .height =
            {.scale =
                 _view->getEffectParameter(graphics::effect::ViewEffectParameterType::ViewScale).z,
             .lower = cameraHeight * kLowerHeight,
             .upper = cameraHeight * kUpperHeight},
        .competitionScale = static_cast<float>(1.0 + camera.getTiltWeight())};
    for (const auto& policy : _ordered) {
        policy->collect(param);
    }
}

/// Policies of equal z-order compete as one list, which the first of them takes over.
void LabelManager::_sortPoies() {
    // Relies on a non-empty order, which prepareShape has checked, and on equal z-orders being
    // adjacent. For 5, 5 and 3 the second list moves into the first, and the third policy starts
    // its own.
    const std::shared_ptr<ILabelPolicy>* head = &_ordered.front();
    for (const auto& policy : Policies(_ordered).subspan(1)) {
        if (zOrderOf(policy) != zOrderOf(*head)) {
            head = &policy;
            continue;
        }
        std::vector<policy::Candidate>& merged = (*head)->getCollector()->getLabels();
        std::vector<policy::Candidate>& labels = policy->getCollector()->getLabels();
        merged.insert(merged.end(), labels.begin(), labels.end());
        // Emptied so that the moved candidates are not placed a second time by their former
        // policy.
        labels.clear();
    }
    // Sorting waits until the merging is done, so that candidates from different policies are
    // ranked against each other.
    for (const auto& policy : _ordered) {
        policy->getCollector()->sort();
    }
}

void LabelManager::_deployPoies() {
    // Runs from the highest z-order down, so those policies get the first turn at placing.
    for (const auto& policy : _ordered) {
        if (policy->isValid()) {
            policy->deploy();
        }
    }
}

bool LabelManager::_makePoieVertex(Plane& plane, Policies policies, float factor) {
    plane.collector->reset();
    plane.components.reset();

    std::uint32_t total = 0;
    for (const auto& policy : policies) {
        total += policy->getLength();
    }

    bool moving = false;
    const auto extract = [&](auto&& inOrder, auto* target) {
        for (const auto& policy : inOrder) {
            moving |= policy->isValid() && policy->extractVisibleLabels(target, factor);
        }
    };
    // Too many quads for one component go through the whole set, while a total equal to the
    // capacity still fits in one. A total of zero requests no component.
    if (total > kQuadCapacity) {
        extract(policies, &plane.components);
    } else if (total > 0) {
        // The policy latest in the table is drawn first and the earliest last, over it; but the
        // images of those placed first, which the user sees first, take the atlas first, so that
        // those left out where its pages fill are those placed last.
        ILabelShapeDataComponent* component = plane.components.getComponent(total);
        for (const auto& policy : policies) {
            component->beginGroup();
            moving |= policy->isValid() && policy->extractVisibleLabels(component, factor);
        }
    }
    // Arranging comes last, once the policies have written their labels.
    plane.components.arrange();
    return moving;
}

}  // namespace orvex::geometry::label
