/*
 * Publishes a long tap while the finger is still down. A touch-down records the tap point and
 * starts the hold timer, and updateTimer finishes the gesture once the time has passed without a
 * further finger, a lift or too much movement. A hold that was given up stays Cancelled, because
 * only Possible can start one; the lift of the last finger resets it for the next touch.
 */
#include "app/input/touch/LongTapGestureRecognizer.h"

#include <limits>

namespace orvex::app::input::touch {

namespace {

constexpr double kToleranceMm = 2.3;

}  // namespace

LongTapGestureRecognizer::LongTapGestureRecognizer(
    const std::shared_ptr<GestureRecognizerManager>& manager, TapType kind, float ppi)
    : TapGestureRecognizerBase(manager, ppi, _describe(kind), kToleranceMm) {
    // Once the hold has succeeded, the lift that follows must not count as a tap as well.
    _exclusiveGestures[TouchEventPhase::Timer] = {GestureType::OneFingerSingleTap,
                                                  GestureType::OneFingerDoubleTap};
}

LongTapGestureRecognizer::Description LongTapGestureRecognizer::_describe(TapType kind) {
    const bool isLongTap = kind == TapType::LongTap;
    // For other kinds the finger count is one that no event can reach, so each touch-down ends in
    // _giveUp.
    return {.name = "LongTapGestureRecognizer",
            .type = isLongTap ? GestureType::LongTap : GestureType::None,
            .touchCount = isLongTap ? 1 : std::numeric_limits<int>::max(),
            .tapCount = 1};
}

bool LongTapGestureRecognizer::canRecognize() {
    using enum GestureType;
    return TapGestureRecognizerBase::canRecognize() &&
           !_isAnyProcessing({Rotate, RotateZoom, TapAndPan, Tilt, Zoom});
}

void LongTapGestureRecognizer::update(const TouchEvent& event) {
    if (!canRecognize()) {
        reset();
    } else if (event.phase == TouchEventPhase::Began) {
        _onBegan(event);
    } else if (isLift(event.phase)) {
        _onLifted(event);
    } else {
        _onMoved(event);
    }
}

void LongTapGestureRecognizer::_onBegan(const TouchEvent& event) {
    const math::Vector2f position = event.getPoint().getPosition();
    _startPositions[event.id] = position;
    // The point is recorded at touch-down, not at the lift, because the timer fires while the
    // finger is still down and needs it then.
    _addToTapPointList(event.id, position);
    if (event.touchCount != _requiredTouchCount) {
        _giveUp();
    } else if (_state == RecognizerState::Possible) {
        setState(RecognizerState::Started);
        _startTimer();
    }
}

void LongTapGestureRecognizer::_onMoved(const TouchEvent& event) {
    // Movement matters only during the wait: once Finished, the finger may wander without undoing
    // the tap.
    if (_state == RecognizerState::Started && _hasAnyFingerWandered(event.points)) {
        _giveUp();
        _startPositions.clear();
        _clearTapPointList();
    }
}

void LongTapGestureRecognizer::_onLifted(const TouchEvent& event) {
    _startPositions.erase(event.id);
    if (_state == RecognizerState::Started && event.touchCount < _requiredTouchCount) {
        _giveUp();
    }
    if (event.touchCount == 0) {
        reset();
    }
}

void LongTapGestureRecognizer::_giveUp() {
    setState(RecognizerState::Cancelled);
    _stopTimer();
}

void LongTapGestureRecognizer::updateTimer() {
    if (!_hasTimerPassed(kHoldMilliseconds)) {
        return;
    }
    // Without this the elapsed timer would publish the tap again in the next frame.
    _stopTimer();
    setState(RecognizerState::Finished);
    if (_areTapsComplete()) {
        _touchEventManager->setTapPos(_tapRecords, GestureType::LongTap);
        _requestCancelExclusiveGestures(TouchEventPhase::Timer);
    }
}

}  // namespace orvex::app::input::touch
