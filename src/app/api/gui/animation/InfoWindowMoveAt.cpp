/*
 * Glides an info window along a straight line: `moveAt` fixes the start, direction and length and
 * starts the clock, each engine update sets the position from the clock's value, and the last one
 * tells the window that it has arrived.
 */
#include "app/api/gui/animation/InfoWindowMoveAt.h"

#include <algorithm>

#include "app/IAppEngine.h"
#include "app/api/gui/InfoWindow.h"

namespace orvex::app::api::gui::animation {

InfoWindowMoveAt::InfoWindowMoveAt(IAppEngine* engine, view::IRenderView* renderView,
                                   InfoWindow* window)
    : ApiObjectBase(engine, renderView, "point_infoWindow_move_at"), _window(window) {
    _clock.setOption(
        {.duration = 1000, .method = math::interpolation::InterpolationMethod::Linear});
}

void InfoWindowMoveAt::moveAt(const math::Vector3d& target, std::uint32_t milliseconds) {
    _start = _window->getPosition();
    const math::Vector3d path = target - _start;
    _length = path.length();
    // From (0, 0, 0) to (30, 40, 0) the length is 50 and the direction (0.6, 0.8, 0), so a clock
    // value of 0.5 sets (15, 20, 0). A target equal to the start has no direction, and dividing by
    // its length would divide by zero.
    _direction = _length > 0.0 ? path / _length : math::Vector3d(0.0, 0.0, 0.0);
    _clock.setDraution(std::max(milliseconds, 1u));
    if (!_running && isEnable()) {
        _listen();
    }
    _clock.start();
    _running = true;
}

void InfoWindowMoveAt::stop() {
    _clock.stop();
    _running = false;
    _update.reset();
}

void InfoWindowMoveAt::_doInitialize() {}

void InfoWindowMoveAt::_doRelease() {
    stop();
}

void InfoWindowMoveAt::_doEnable() {
    if (_running) {
        _listen();
    }
}

void InfoWindowMoveAt::_doDisable() {
    // `_running` stays set, so `_doEnable` can subscribe again and carry the glide on.
    _update.reset();
}

void InfoWindowMoveAt::_listen() {
    if (!_update && _engine) {
        _update =
            _engine->subscribe(AppEngineEventType::Update, this, &InfoWindowMoveAt::_onUpdate);
    }
}

void InfoWindowMoveAt::_onUpdate() {
    const auto& result = _clock.getValue();
    _window->setPositionFromAnimator(_start + _direction * (result.value * _length));
    if (result.state == base::toolkit::TimeInterpolatorState::Finished) {
        // Stopped first, so that a new `moveAt` made from `onMoveArrived` is not ended here.
        stop();
        _window->onMoveArrived();
    }
}

}  // namespace orvex::app::api::gui::animation
