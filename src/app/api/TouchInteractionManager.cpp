/*
 * Keeps, for each finger, the object it pressed, and turns raw touches into events for the scene
 * layer that owns that object. A finger that goes down is picked against the registered layers,
 * and a hit is stored under its id; later moves, lifts and cancels are judged against that stored
 * hit rather than against whatever lies beneath the finger by then. The layer's options are looked
 * up anew at each step, so removing a layer silences its moves and lifts. Event listeners run in
 * the middle of these methods and may change the manager's state, so presses and options are
 * copied before a dispatch.
 */
#include "app/api/TouchInteractionManager.h"

#include <algorithm>
#include <utility>

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "app/api/ObjectSelectionManager.h"
#include "physics/pick/Collisions.h"
#include "physics/pick/Picker.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/LayerEvent.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using input::touch::TouchEventPhase;
using input::touch::TouchId;
using input::touch::TouchPoints;
using math::Vector2d;

namespace {

Vector2d PositionOf(const input::touch::TouchPoint& point) {
    return {point.x, point.y};
}

}  // namespace

void TouchInteractionManager::addInteractionLayer(const std::string& name,
                                                  const InteractionOptions& options) {
    if (std::ranges::find(_layers, name, &Layer::name) == _layers.end()) {
        _layers.push_back({name, options});
    }
}

void TouchInteractionManager::removeInteractionLayer(const std::string& name) {
    std::erase_if(_layers, [&](const Layer& layer) { return layer.name == name; });
}

bool TouchInteractionManager::onTouchEvent(TouchEventPhase phase, TouchId id,
                                           const TouchPoints& points) {
    // The picker exists only between `_doInitialize` and `_doRelease`; outside that span no touch
    // is consumed.
    if (!_picker) {
        return false;
    }
    // A layer's listener may reach the host, and the host may remove the view with its touches.
    const auto self = shared_from_this();
    const auto finger = points.find(id);
    switch (phase) {
        case TouchEventPhase::Began:
            // The new finger is itself among the points, so a size of 1 means that no other finger
            // is down.
            return finger != points.end() &&
                   _onBegan(id, PositionOf(*finger->second), points.size() == 1);
        case TouchEventPhase::Moved: {
            bool consumed = false;
            if (!_presses.empty()) {
                // Every finger is checked, not just `id`. The loop walks a copy of the map, so a
                // listener that leads the caller to change its points cannot break the iteration.
                // With `|=` each finger gets its move even after an earlier one was consumed.
                for (const auto& [movedId, point] : TouchPoints(points)) {
                    consumed |= _onMoved(movedId, PositionOf(*point));
                }
            }
            return consumed;
        }
        case TouchEventPhase::Ended:
            // A lift without a point has no position to pick at, so it falls through and is
            // treated as a cancel.
            if (finger != points.end()) {
                return _onEnded(id, PositionOf(*finger->second));
            }
            [[fallthrough]];
        case TouchEventPhase::Cancelled:
            if (const Hits pressed = _takePress(id)) {
                _dispatch(GestureType::Cancel, pressed);
            }
            return false;
        default:
            return false;
    }
}

void TouchInteractionManager::resetTouchEvents() {
    _presses.clear();
    // Without this, selection would stay disabled until another finger went down.
    _setSelectionPaused(false);
}

void TouchInteractionManager::_doInitialize() {
    if (_layerOrderPicking) {
        _picker = std::make_shared<physics::pick::NearestAndLayerOrderPicker>(*_renderView);
    } else {
        _picker = std::make_shared<physics::pick::NearestPicker>(*_renderView);
    }
    // Events are sent by `_dispatch`, which adds the gesture type and the drag vector.
    _picker->setFireEvent(false);
}

void TouchInteractionManager::_doRelease() {
    _presses.clear();
    _picker.reset();
}

bool TouchInteractionManager::_onBegan(TouchId id, const Vector2d& point, bool isOnlyFinger) {
    // A second `Began` for the same id drops the old press without an event. The selection pause
    // also ends here, not at the lift, so it covers the whole time between one press and the next
    // touch.
    _presses.erase(id);
    _setSelectionPaused(false);

    std::vector<std::string> names;
    for (const Layer& layer : _layers) {
        if (isOnlyFinger || !layer.options.singleTouchOnly) {
            names.push_back(layer.name);
        }
    }
    const Hits hits =
        _picker->pickScreenPoint(point, names, static_cast<std::int32_t>(GestureType::Press));
    const auto options = _findOptions(hits);
    if (hits->getCollisionCount() == 0 || !options) {
        return false;
    }

    // The picker reuses its result.
    const auto pressed = std::make_shared<physics::pick::Collisions>(hits->getCollisionCount());
    // Without the copy, the next pick would overwrite the hits that later moves and the lift are
    // compared with.
    pressed->copyFrom(hits);
    _presses[id] = pressed;
    // The press is stored and selection paused before the listener runs, so a listener that resets
    // the touches finds both in place and can undo them.
    _setSelectionPaused(options->pauseSelection);
    _dispatch(GestureType::Press, hits);
    return options->consumeTouch;
}

bool TouchInteractionManager::_onMoved(TouchId id, const Vector2d& point) {
    const auto press = _presses.find(id);
    const Hits pressed = press != _presses.end() ? press->second : nullptr;
    const auto options = _findOptions(pressed);
    if (!options) {
        return false;
    }
    if (options->draggable) {
        // The vector is the whole way from the press: pressed at (100, 200) and now at (130, 190),
        // it is (30, -10), however many moves came between.
        _dragVector = point - pressed->getScreenPoint();
        // For a draggable layer `cancelOnLeave` has no effect. Otherwise a cancel leaves the press
        // in place, so a finger that returns to the object and lifts there still gives an `End`.
        _dispatch(GestureType::Drag, pressed);
    } else if (options->cancelOnLeave && !_pickAgain(pressed, point, GestureType::Cancel)) {
        _dispatch(GestureType::Cancel, pressed);
    }
    return options->consumeTouch;
}

bool TouchInteractionManager::_onEnded(TouchId id, const Vector2d& point) {
    // The press is taken out before the dispatch, so the finger is already free when the listener
    // runs. A lift off an object that is not draggable sends nothing, yet is still consumed if the
    // options say so.
    const Hits pressed = _takePress(id);
    const auto options = _findOptions(pressed);
    if (!options) {
        return false;
    }
    if (const Hits hits =
            options->draggable ? pressed : _pickAgain(pressed, point, GestureType::End)) {
        _dispatch(GestureType::End, hits);
    }
    return options->consumeTouch;
}

TouchInteractionManager::Hits TouchInteractionManager::_takePress(TouchId id) {
    const auto press = _presses.extract(id);
    return press ? press.mapped() : nullptr;
}

std::optional<InteractionInfo> TouchInteractionManager::_findOptions(const Hits& hits) const {
    if (!hits) {
        return std::nullopt;
    }
    // The options are returned by value, so they stay usable when a listener removes the layer.
    const auto layer = std::ranges::find(_layers, hits->getLayer(), &Layer::name);
    return layer != _layers.end() ? std::optional(layer->options) : std::nullopt;
}

TouchInteractionManager::Hits TouchInteractionManager::_pickAgain(const Hits& pressed,
                                                                  const Vector2d& point,
                                                                  GestureType purpose) const {
    const Hits& hits =
        _picker->pickScreenPoint(point, pressed->getLayer(), static_cast<std::int32_t>(purpose));
    return hits->compare(pressed) ? hits : nullptr;
}

void TouchInteractionManager::_dispatch(GestureType type, const Hits& hits) {
    if (const auto layer = _renderView->getSceneManager()->getLayer(hits->getLayer())) {
        scene::layer::LayerEvent event(_picker.get(), physics::pick::PickEventType::Pick,
                                       static_cast<std::int32_t>(type));
        event.setDragVec(_dragVector);
        layer->dispatch(event, hits);
    }
}

void TouchInteractionManager::_setSelectionPaused(bool paused) {
    // Acts only on a change, so selection that was not paused here is not enabled by a new touch.
    if (std::exchange(_selectionPaused, paused) == paused) {
        return;
    }
    const auto& viewManager = _engine->getViewManager(*_renderView);
    const bool isMap = viewManager && viewManager->getType() == config::ViewType::Map;
    const auto selection = FindApiManager(
        _engine, _renderView,
        isMap ? MapObjectSelectionManager::GetName() : ObjectSelectionManager::GetName());
    if (selection) {
        paused ? selection->disable() : selection->enable();
    }
}

}  // namespace orvex::app::api
