/*
 * Tracks the centre of a fixed number of fingers and sends its movement to the touch event manager
 * as steps. Each change to the required finger count starts afresh with initPan, and moves then go
 * from Possible through Started to Changed, with addPan for each step. _previousCenter is the
 * point from which the next step is measured, so every path that discards movement has to bring it
 * up to _center.
 */
#include "app/input/touch/PanGestureRecognizer.h"

#include "app/input/touch/GestureRecognizerManager.h"
#include "app/input/touch/TouchEventManager.h"

namespace orvex::app::input::touch {

namespace {

constexpr double kBeginThresholdMm = 0.55;
constexpr double kMoveThresholdMm = 0.1;

// The first touch's time stands for the whole event. It is dereferenced unchecked, so the points
// must not be empty.
double timeOf(const TouchPoints& points) {
    return points.begin()->second->time;
}

}  // namespace

PanGestureRecognizer::PanGestureRecognizer(const std::shared_ptr<GestureRecognizerManager>& manager,
                                           float ppi, int touchCount)
    : GestureRecognizerBase(manager, ppi,
                            {.name = "PanGestureRecognizer",
                             .type = GestureType::Pan,
                             .touchCount = touchCount,
                             .tapCount = 1}),
      _beginThreshold(_toPixels(kBeginThresholdMm)),
      _moveThreshold(_toPixels(kMoveThresholdMm)) {
    // The tap recognizers tolerate more movement than it takes to start a pan.
    _exclusiveGestures[TouchEventPhase::Moved] = {GestureType::OneFingerSingleTap,
                                                  GestureType::OneFingerDoubleTap};
    setState(RecognizerState::Possible);
}

bool PanGestureRecognizer::canRecognize() {
    return GestureRecognizerBase::canRecognize() && !_isAnyProcessing({GestureType::TapAndPan});
}

void PanGestureRecognizer::reset() {
    setState(RecognizerState::Possible);
    _travelled = 0.0f;
}

void PanGestureRecognizer::cancel() {
    // Moving the reference point here keeps movement made before the cancellation out of the next
    // step.
    _previousCenter = _center;
    reset();
}

void PanGestureRecognizer::update(const TouchEvent& event) {
    if (event.phase == TouchEventPhase::Moved) {
        _onMoved(event);
    } else {
        _onFingersChanged(event);
    }
}

void PanGestureRecognizer::_onFingersChanged(const TouchEvent& event) {
    // This covers lifts as well as touch-downs: when a third finger leaves a two-finger pan, the
    // pan begins again from the new centre without a jump.
    if (event.touchCount == _requiredTouchCount) {
        setState(RecognizerState::Possible);
        _updateTouchPoints(event.points);
        _initGestureInfo(event.points);
        return;
    }
    const auto manager = _manager.lock();
    if (manager && isLift(event.phase) && _travelled > 0.0f) {
        // Hands over the distance panned when a lift breaks the finger count; a touch that never
        // panned reports nothing.
        manager->setGestureInfo({_currentTime, _travelled});
    }
    if (_isUnderWay()) {
        setState(RecognizerState::Finished);
    } else if (_state == RecognizerState::Possible && event.phase == TouchEventPhase::Began) {
        // For a two-finger pan, the first finger alone lands here, and the second brings the state
        // back to Possible above.
        setState(RecognizerState::Cancelled);
    }
}

void PanGestureRecognizer::_onMoved(const TouchEvent& event) {
    const bool waiting = _state == RecognizerState::Possible;
    if (event.touchCount != _requiredTouchCount || !canRecognize() || !(waiting || _isUnderWay())) {
        reset();
        return;
    }
    _updateTouchPoints(event.points);
    // During the delay the reference point follows the fingers, so the pan does not leap by the
    // delayed distance when it ends.
    if (const auto manager = _manager.lock(); manager && manager->isPanDelayed()) {
        _previousCenter = _center;
    } else if (_center.distance(_previousCenter) >= (waiting ? _beginThreshold : _moveThreshold)) {
        // Starting takes a longer way than going on. With thresholds of 6 and 1 pixels and a
        // centre at 100, a move to 104 does nothing, 107 starts with a step of 7, 107.5 does
        // nothing, and 108.5 adds 1.5.
        setState(waiting ? RecognizerState::Started : RecognizerState::Changed);
        _doGestureRecognized(event.points);
    }
}

void PanGestureRecognizer::_updateTouchPoints(const TouchPoints& points) {
    // If no centre can be formed from the points, the last one stays, which amounts to no
    // movement.
    _center = centerOf(points, _requiredTouchCount).value_or(_center);
}

void PanGestureRecognizer::_initGestureInfo(const TouchPoints& points) {
    _startRecognition();
    _touchEventManager->initPan(_center, timeOf(points));
    _previousCenter = _center;
}

void PanGestureRecognizer::_doGestureRecognized(const TouchPoints& points) {
    _requestCancelExclusiveGestures(TouchEventPhase::Moved);
    _touchEventManager->addPan(_center - _previousCenter, timeOf(points));
    _travelled += _center.distance(_previousCenter);
    // Comes last, since both the step and the distance above are measured from the old value.
    _previousCenter = _center;
}

}  // namespace orvex::app::input::touch
