/*
 * Feeds touches and the passing of time to a set of gesture recognizers that exists between
 * initialization and release. Touches arrive from outside, while the timer runs from the engine's
 * `InputUpdate` event as long as the manager is enabled. Each public call tests for the
 * recognizers first, so it does nothing, or answers false, when there are none.
 */
#include "app/api/GesturesManager.h"

#include <utility>

#include "app/IAppEngine.h"
#include "app/input/touch/GestureRecognizerManager.h"
#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/device/IGraphicsDevice.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace touch = input::touch;

GesturesManager::GesturesManager(IAppEngine* engine, view::IRenderView* renderView,
                                 std::shared_ptr<touch::TouchEventManager> touchEventManager)
    : NamedApiManager(engine, renderView), _touchEventManager(std::move(touchEventManager)) {}

// A tap reaches the host from inside the recognizers, and the host may release this manager. So
// whatever runs them holds a share of them.
bool GesturesManager::onTouchEvent(touch::TouchEventPhase phase, touch::TouchId id,
                                   const touch::TouchPoints& points) {
    if (const auto recognizers = _recognizers) {
        recognizers->onTouchEvent(phase, id, points);
    }
    return false;
}

void GesturesManager::updateTimer() {
    if (const auto recognizers = _recognizers) {
        recognizers->updateTimer();
    }
}

void GesturesManager::resetTouchEvents() {
    if (_recognizers) {
        _recognizers->resetAll();
    }
}

void GesturesManager::enableGesture(GestureType type) {
    if (_recognizers) {
        _recognizers->enable(type);
    }
}

void GesturesManager::disableGesture(GestureType type) {
    if (_recognizers) {
        _recognizers->disable(type);
    }
}

bool GesturesManager::isEnabled(GestureType type) const {
    return _recognizers && _recognizers->isEnabled(type);
}

void GesturesManager::_doInitialize() {
    if (_touchEventManager) {
        // Without a touch event manager this stays null, which turns the other methods into
        // no-ops.
        _recognizers = std::make_shared<touch::GestureRecognizerManager>(_touchEventManager);
        _recognizers->addStandardRecognizers(
            _renderView->getGraphicsDevice()->getInfo().display.pixelsPerInch);
    }
}

void GesturesManager::_doRelease() {
    // The member is emptied first, so a call that comes back during the release finds no
    // recognizers. The local share keeps them alive until `releaseInstance` returns.
    if (const auto recognizers = std::exchange(_recognizers, nullptr)) {
        recognizers->releaseInstance();
    }
}

void GesturesManager::_doEnable() {
    // The subscription calls this object by pointer, so it must not outlast it; `_doDisable` ends
    // it.
    _inputUpdate =
        _engine->subscribe(AppEngineEventType::InputUpdate, this, &GesturesManager::updateTimer);
}

void GesturesManager::_doDisable() {
    // Time stops before the touches are reset, so no timer update reaches the recognizers between
    // this and the next `enable`.
    _inputUpdate.reset();
    resetTouchEvents();
}

}  // namespace orvex::app::api
