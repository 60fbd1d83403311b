/*
 * Turns recognized gestures into picks, once a frame while enabled. The shared base walks the
 * gesture order, skips gestures without targets or not in progress, and hands the tap position to
 * the subclass's `_pick`. The map version tries targets one by one and ends the frame at a hit;
 * the other picks all layers together and lets the next gesture follow. A gesture needs both
 * targets and a place in the order to be examined.
 */
#include "app/api/ObjectSelectionManager.h"

#include <algorithm>

#include "app/IAppEngine.h"
#include "app/input/touch/EventInfo.h"
#include "app/input/touch/ITouchEventManager.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "physics/pick/ICollisions.h"
#include "physics/pick/Picker.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/terrain/ITerrain.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace {

// Higher goes first: a target added with 8500 would be tried after the labels and before the
// terrain.
constexpr std::uint32_t kLabelPriority = 9000;
constexpr std::uint32_t kTerrainPriority = 8000;

}  // namespace

template <class Manager>
void SelectionManagerBase<Manager>::onUpdate() {
    // An index, with the size and the view tested anew each time, because the host may change the
    // order or remove the view during a pick.
    for (std::size_t i = 0; i < _gestureOrder.size() && this->_renderView->isValid(); ++i) {
        const GestureType gesture = _gestureOrder[i];
        // The target test also guards `_pick`, whose `at` throws for a gesture without an entry.
        if (!_hasTargets(gesture) || !_touches->isProcessing(gesture)) {
            continue;
        }
        // Whatever the host does on hearing of the hit, these outlive the pick.
        const auto view = this->_engine->getRenderView(this->_renderView->getName());
        const auto self = Manager::Get(this->_engine, this->_renderView);
        const auto picker = _picker;

        // A gesture with several tap positions picks at the first.
        const math::Vector2f tap = _touches->getEventInfo().tapPositions.front();
        // Besides a hit, a manager that the host disabled or released during the pick ends the
        // loop.
        if (_pick(*picker, gesture, {tap.x, tap.y}) || !this->isEnable()) {
            return;
        }
    }
}

template <class Manager>
void SelectionManagerBase<Manager>::_doInitialize() {
    _touches = this->_engine->getTouchEventManager(this->_renderView);
    _picker = std::make_shared<physics::pick::NearestAndLayerOrderPicker>(*this->_renderView);
}

template <class Manager>
void SelectionManagerBase<Manager>::_doRelease() {
    _picker.reset();
    _gestureOrder.clear();
    _touches.reset();
}

template <class Manager>
void SelectionManagerBase<Manager>::_doEnable() {
    _update =
        this->_engine->subscribe(AppEngineEventType::Update, this, &SelectionManagerBase::onUpdate);
}

// The template's bodies are in this source file, so each manager built on it needs a line here to
// link.
template class SelectionManagerBase<MapObjectSelectionManager>;
template class SelectionManagerBase<ObjectSelectionManager>;

void MapObjectSelectionManager::addSelectionTarget(GestureType gesture, SelectionTarget target) {
    std::vector<SelectionTarget>& targets = _targets[gesture];
    targets.push_back(std::move(target));
    // Highest priority first, and equal ones in the order they were added: 8000, 9000, 8000
    // becomes 9000, then the two 8000s as they came.
    std::ranges::stable_sort(targets, std::greater(), &SelectionTarget::priority);
}

void MapObjectSelectionManager::clear() {
    _targets.clear();
    _gestureOrder.clear();
}

void MapObjectSelectionManager::_doInitialize() {
    SelectionManagerBase::_doInitialize();
    const std::string labels = _renderView->getGeometryManager()->getLabelManager()->getId();
    addSelectionTarget(GestureType::OneFingerSingleTap,
                       {SelectionTarget::Kind::Label, labels, kLabelPriority});
    // Must precede the loop, which walks this order to give each gesture the terrain.
    setGestureOrders({GestureType::OneFingerSingleTap, GestureType::LongTap});
    for (GestureType gesture : _gestureOrder) {
        addSelectionTarget(gesture, {SelectionTarget::Kind::Terrain, "terrain", kTerrainPriority});
    }
}

void MapObjectSelectionManager::_doRelease() {
    SelectionManagerBase::_doRelease();
    _targets.clear();
}

bool MapObjectSelectionManager::_pick(physics::IPicker& picker, GestureType gesture,
                                      const math::Vector2d& point) {
    const auto code = static_cast<std::int32_t>(gesture);
    // Stops at the first target hit. One without a layer id counts as a miss.
    return std::ranges::any_of(_targets.at(gesture), [&](const SelectionTarget& target) {
        const std::string* id = _findLayerId(target);
        // The id is copied because it points into the target or the layer, which the host may drop
        // while it hears of the hit.
        return id && picker.pickScreenPoint(point, std::string(*id), code)->getCollisionCount() > 0;
    });
}

const std::string* MapObjectSelectionManager::_findLayerId(const SelectionTarget& target) const {
    using enum SelectionTarget::Kind;
    if (target.kind == Terrain) {
        const auto& layer = _renderView->getSceneManager()->getTerrain()->getTerrainLayer();
        return layer ? &layer->getId() : nullptr;
    }
    return target.kind == Label || target.kind == Layer ? &target.name : nullptr;
}

void ObjectSelectionManager::setGestureAndLayers(GestureType gesture,
                                                 std::vector<std::string> layerIds) {
    // Replaces the gesture's earlier layers. The order starts empty here, so nothing is picked
    // until `setGestureOrder` names the gesture.
    _layers[gesture] = std::move(layerIds);
}

void ObjectSelectionManager::_doRelease() {
    SelectionManagerBase::_doRelease();
    _layers.clear();
}

bool ObjectSelectionManager::_pick(physics::IPicker& picker, GestureType gesture,
                                   const math::Vector2d& point) {
    picker.pickScreenPoint(point, std::vector(_layers.at(gesture)),
                           static_cast<std::int32_t>(gesture));
    // Hit or not, the gestures after this one still get their pick in the same frame.
    return false;
}

}  // namespace orvex::app::api
