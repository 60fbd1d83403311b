/*
 * Keeps the state, timer and unit conversion that recognizers share, and publishes their state to
 * the touch event manager. A recognizer starts out disabled until the manager adds it, and it
 * stops others by asking the manager to cancel them.
 */
#include "app/input/touch/GestureRecognizerBase.h"

#include <algorithm>

#include "app/input/touch/GestureRecognizerManager.h"
#include "app/input/touch/TouchEventManager.h"

namespace orvex::app::input::touch {

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

std::optional<math::Vector2f> centerOf(const TouchPoints& points, int limit) {
    math::Vector2f sum;
    int count = 0;
    for (const auto& [id, point] : points) {
        if (point->isDown() && count < limit) {
            sum += point->getPosition();
            ++count;
        }
    }
    // A limit of 0 ends here just as no finger down does, which keeps the division below from
    // dividing by 0.
    if (count == 0) {
        return std::nullopt;
    }
    return sum / static_cast<float>(count);
}

// The manager must not be null, as it is dereferenced here. It owns the recognizers it is given,
// so a shared pointer back to it would keep both alive for good.
GestureRecognizerBase::GestureRecognizerBase(
    const std::shared_ptr<GestureRecognizerManager>& manager, float ppi,
    const Description& description)
    : _manager(manager),
      _touchEventManager(manager->getTouchEventManager()),
      _requiredTouchCount(description.touchCount),
      _requiredTapCount(description.tapCount),
      _pixelsPerMm(ppi / kMillimetresPerInch),
      _name(description.name),
      _type(description.type) {}

void GestureRecognizerBase::setState(RecognizerState state) {
    _state = state;
    _touchEventManager->setState(_type, state);
}

void GestureRecognizerBase::cancel() {
    setState(RecognizerState::Cancelled);
    reset();
}

void GestureRecognizerBase::disable() {
    // Comes first, so that canRecognize is already false while reset runs.
    _enabled = false;
    reset();
}

float GestureRecognizerBase::_toPixels(double millimetres) const {
    return static_cast<float>(millimetres * _pixelsPerMm);
}

bool GestureRecognizerBase::_isUnderWay() const {
    return _state == RecognizerState::Started || _state == RecognizerState::Changed;
}

bool GestureRecognizerBase::_isAnyProcessing(std::initializer_list<GestureType> types) const {
    return std::ranges::any_of(
        types, [this](GestureType type) { return _touchEventManager->isProcessing(type); });
}

void GestureRecognizerBase::_startTimer() {
    _timerRunning = true;
    _timer.start();
}

bool GestureRecognizerBase::_hasTimerPassed(std::int64_t milliseconds) const {
    // A stopped timer has never passed, so updateTimer can ask on each frame without checking
    // first.
    return _timerRunning && _timer.getElapsedTime() > milliseconds;
}

void GestureRecognizerBase::_requestCancelExclusiveGestures(TouchEventPhase phase) {
    const auto manager = _manager.lock();
    // The index operator would add an empty list for a phase that has none; find leaves the map as
    // it is.
    const auto excluded = _exclusiveGestures.find(phase);
    if (!manager || excluded == _exclusiveGestures.end()) {
        return;
    }
    for (const GestureType type : excluded->second) {
        manager->cancelGesture(_type, type);
    }
}

}  // namespace orvex::app::input::touch
