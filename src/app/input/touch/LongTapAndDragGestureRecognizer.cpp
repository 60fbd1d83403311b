/*
 * Follows one finger through a hold and then a drag. A touch-down with the right finger count
 * notes its position and starts the hold timer; the once-a-frame updateTimer turns a hold that
 * lasts into Started, and moves after that lead to Changed and to drag steps sent to the touch
 * event manager. A second finger, a lift or an early move stops the timer, so a hold that was
 * broken cannot start a drag later.
 */
#include "app/input/touch/LongTapAndDragGestureRecognizer.h"

#include "app/input/touch/TouchEventManager.h"

namespace orvex::app::input::touch {

namespace {

constexpr double kBeginThresholdMm = 0.5;
constexpr double kMoveThresholdMm = 0.1;

}  // namespace

LongTapAndDragGestureRecognizer::LongTapAndDragGestureRecognizer(
    const std::shared_ptr<GestureRecognizerManager>& manager, float ppi)
    : GestureRecognizerBase(manager, ppi,
                            {.name = "LongTapAndDragGestureRecognizer",
                             .type = GestureType::LongTapAndDrag,
                             .touchCount = 1,
                             .tapCount = 1}),
      _beginThreshold(_toPixels(kBeginThresholdMm)),
      _moveThreshold(_toPixels(kMoveThresholdMm)) {
    setState(RecognizerState::Possible);
}

void LongTapAndDragGestureRecognizer::update(const TouchEvent& event) {
    if (event.phase == TouchEventPhase::Began) {
        _onBegan(event);
    } else if (isLift(event.phase)) {
        _stopTimer();
        // With a finger still down the state becomes Finished, which _onMoved ignores, so that
        // finger cannot carry the drag on.
        setState(event.touchCount == 0 ? RecognizerState::Possible : RecognizerState::Finished);
    } else if (event.touchCount == _requiredTouchCount && canRecognize()) {
        _onMoved(event.points.begin()->second->getPosition());
    }
}

void LongTapAndDragGestureRecognizer::_onBegan(const TouchEvent& event) {
    if (event.touchCount == _requiredTouchCount) {
        setState(RecognizerState::Possible);
        _dragStart = event.getPoint().getPosition();
        _touchEventManager->initLongTapAndDrag(_dragStart);
        _startTimer();
        return;
    }
    // A hold still waiting stays Possible here, but without its timer it can no longer start.
    _stopTimer();
    if (_isUnderWay()) {
        setState(RecognizerState::Finished);
    }
}

void LongTapAndDragGestureRecognizer::_onMoved(const math::Vector2f& position) {
    const float distance = position.distance(_dragStart);
    if (_state == RecognizerState::Possible && distance > _beginThreshold) {
        setState(RecognizerState::Finished);  // It moved before it had been held.
        _stopTimer();
    } else if (_state == RecognizerState::Started && distance >= _beginThreshold) {
        // The move that passes the threshold adds no step and leaves _dragStart alone, so the next
        // step includes it. With a threshold of 5 pixels and a touch at x 100, a move to 106 only
        // changes the state; a move to 108 then adds 8 and makes 108 the new start.
        setState(RecognizerState::Changed);
    } else if (_state == RecognizerState::Changed && distance >= _moveThreshold) {
        _touchEventManager->addLongTapAndDrag(position - _dragStart);
        _dragStart = position;
    }
}

void LongTapAndDragGestureRecognizer::updateTimer() {
    if (_hasTimerPassed(kHoldMilliseconds)) {
        setState(RecognizerState::Started);
        _stopTimer();
    }
}

}  // namespace orvex::app::input::touch
