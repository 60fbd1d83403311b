/*
 * Moves camera controllers between two places: the current one follows a gesture, the released one
 * coasts. Once a frame `onUpdate` lets the subclass choose; `_setController` fills the first
 * place, `_dropController` empties it and `_coast` fills the second. `stopAccelation` empties that
 * again, for a new gesture or for a move the host asked for.
 */
#include "app/api/NavigationManagerBase.h"

#include <utility>

#include "app/IAppEngine.h"
#include "app/api/CameraEvents.h"
#include "app/api/controller/INodeController.h"
#include "app/input/touch/ITouchEventManager.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

NavigationManagerBase::Controller NavigationManagerBase::getGestureController(
    GestureType type) const {
    const auto found = _controllers.find(type);
    return found != _controllers.end() ? found->second : nullptr;
}

void NavigationManagerBase::disableAllGestures() {
    // Only gestures with a registered controller are disabled; others keep their state.
    for (const auto& [type, controller] : _controllers) {
        disableGesture(type);
    }
}

void NavigationManagerBase::stopAccelation() {
    // A controller that can't be stopped now keeps its place, so a later call asks it again.
    if (!_releasedController || !_releasedController->canStoppable()) {
        return;
    }
    // The place is emptied before the controller stops, so a nested call from the host finds
    // nothing to stop twice. One that is no longer busy is just forgotten.
    const Controller released = std::exchange(_releasedController, nullptr);
    if (released->isBusy()) {
        released->stopAccelation();
        released->stop();
    }
}

void NavigationManagerBase::onUpdate() {
    if (_renderView->isValid()) {
        // Needs the manager to be owned by a `shared_ptr`, or this throws. The share keeps it
        // alive if the host drops it during the update.
        const auto self = shared_from_this();
        _doUpdate();
    }
}

void NavigationManagerBase::onBeginCamera(GestureType cause) {
    if (cause == GestureType::None) {
        stopAccelation();
    }
}

void NavigationManagerBase::_doInitialize() {
    enableAllGestures();
    _touchEventManager = _engine->getTouchEventManager(_renderView);
}

void NavigationManagerBase::_doRelease() {
    // The map is emptied first, so a lookup during these releases finds no controller.
    for (const auto& [type, controller] : std::exchange(_controllers, {})) {
        controller->release();
    }
    _currentController.reset();
    _releasedController.reset();
}

void NavigationManagerBase::_doEnable() {
    _update =
        _engine->subscribe(AppEngineEventType::Update, this, &NavigationManagerBase::onUpdate);
    // The listener holds a bare `this`, so `_doDisable` must end the subscription before the
    // manager goes.
    _cameraBegan = SubscribeToCameraBegin(*_engine, *_renderView,
                                          [this](GestureType cause) { onBeginCamera(cause); });
}

// The current controller stays so, and gets its end event in the first frame after `enable`.
void NavigationManagerBase::_doDisable() {
    _update.reset();
    _cameraBegan.reset();
    if (_currentController) {
        _currentController->disable();
    }
}

void NavigationManagerBase::_addController(GestureType type, const Controller& controller) {
    controller->initialize();
    _controllers[type] = controller;
}

bool NavigationManagerBase::_isActive(GestureType type) const {
    return _touchEventManager->isProcessing(type) && !_disabledGestures.contains(type);
}

void NavigationManagerBase::_setController(GestureType type) {
    _dropController();
    stopAccelation();
    // Looked up only after the coasting has ended: if the host released the manager on that event,
    // the map is empty and nothing starts.
    if (const Controller controller = getGestureController(type)) {
        _currentController = controller;
        controller->enable();
        controller->start();
    }
}

bool NavigationManagerBase::_isDriving() const {
    return _currentController && _currentController->isEnable();
}

NavigationManagerBase::Controller NavigationManagerBase::_dropController() {
    const Controller controller = std::exchange(_currentController, nullptr);
    if (controller) {
        controller->disable();
    }
    return controller;
}

void NavigationManagerBase::_coast(const Controller& controller) {
    // Recorded before it starts, so that a `stopAccelation` during the start already finds it.
    _releasedController = controller;
    controller->startAccelation();
}

}  // namespace orvex::app::api
