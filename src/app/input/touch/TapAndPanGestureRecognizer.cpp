/*
 * Turns a tap followed by a dragging touch into a one-finger zoom. While the state is Possible,
 * _tapCount tells the first touch from the second, and the timer limits the pause between them. A
 * second touch that moves far enough leads to Started, then to Changed, where each report gives
 * the touch event manager a zoom value centred on the point where that touch came down. Further
 * fingers end the gesture, and the recognizer then waits until all have lifted.
 */
#include "app/input/touch/TapAndPanGestureRecognizer.h"

#include <cmath>
#include <stdexcept>

namespace orvex::app::input::touch {

namespace {

// This becomes the base class's _tapTolerance, which here limits how far the second touch may be
// from the first.
constexpr double kSecondTapRadiusMm = 7.0;
constexpr double kBeginThresholdMm = 0.5;
constexpr double kMoveThresholdMm = 0.1;

/// The zoom value for each pixel dragged upwards.
constexpr float kZoomPerPixel = 4.5f;

}  // namespace

TapAndPanGestureRecognizer::TapAndPanGestureRecognizer(
    const std::shared_ptr<GestureRecognizerManager>& manager, float ppi)
    : TapGestureRecognizerBase(manager, ppi,
                               {.name = "TapAndPanGestureRecognizer",
                                .type = GestureType::TapAndPan,
                                .touchCount = 1,
                                .tapCount = 2},
                               kSecondTapRadiusMm),
      _beginThreshold(_toPixels(kBeginThresholdMm)),
      _moveThreshold(_toPixels(kMoveThresholdMm)) {
    using enum GestureType;
    // The second touch-down already rules out a single tap and a long tap. It may still become a
    // double tap, so that one and the pan are dropped only when the drag has clearly begun.
    _exclusiveGestures = {{TouchEventPhase::Began, {OneFingerSingleTap, LongTapAndDrag, LongTap}},
                          {TouchEventPhase::Moved, {OneFingerDoubleTap, Pan}}};
}

bool TapAndPanGestureRecognizer::canRecognize() {
    return TapGestureRecognizerBase::canRecognize() &&
           !_isAnyProcessing({GestureType::LongTapAndDrag, GestureType::LongTap});
}

void TapAndPanGestureRecognizer::update(const TouchEvent& event) {
    if (!canRecognize()) {
        reset();
        return;
    }
    switch (_state) {
        case RecognizerState::Possible:
            return _doUpdatePossibleState(event);
        case RecognizerState::Started:
            return _doUpdateStartedState(event);
        case RecognizerState::Changed:
            return _doUpdateChangedState(event);
        default:
            return _doUpdateEndState(event);
    }
}

void TapAndPanGestureRecognizer::updateTimer() {
    // The timer runs only between the first lift and the second touch-down, so a long drag is not
    // cut off by it.
    if (_hasTimerPassed(kNextTapMilliseconds)) {
        reset();
    }
}

void TapAndPanGestureRecognizer::_doUpdatePossibleState(const TouchEvent& event) {
    if (event.phase == TouchEventPhase::Began) {
        _onTouchDown(event);
    } else if (event.phase == TouchEventPhase::Moved) {
        _onEarlyMove(event);
    } else if (_tapCount > 0 && _tapCount < _requiredTapCount) {
        // After the first tap the count is 1 and the wait for the second begins. A lift with the
        // count at 2 means that the second touch never dragged, so there is no zoom.
        _startTimer();
    } else {
        reset();
    }
}

void TapAndPanGestureRecognizer::_onTouchDown(const TouchEvent& event) {
    _stopTimer();
    if (event.touchCount != _requiredTouchCount) {
        setState(RecognizerState::Cancelled);
        return;
    }
    ++_tapCount;
    _updateTouchPoints(event.points);
    // All three agree at touch-down, so the initZoom that follows for a first touch starts with a
    // value of 0.
    _downPosition = _lastPosition = _position;
    if (_tapCount < _requiredTapCount) {
        _initGestureInfo();
        _firstTapPosition = _position;
    } else if (_tapCount == _requiredTapCount &&
               _position.distance(_firstTapPosition) <= _tapTolerance) {
        _requestCancelExclusiveGestures(TouchEventPhase::Began);
    } else {
        setState(RecognizerState::Cancelled);
    }
}

void TapAndPanGestureRecognizer::_onEarlyMove(const TouchEvent& event) {
    if (event.touchCount != _requiredTouchCount) {
        setState(RecognizerState::Cancelled);
        return;
    }
    _updateTouchPoints(event.points);
    // Small tremors leave the state Possible, which lets either touch still pass as a tap.
    if (_position.distance(_downPosition) <= _beginThreshold) {
        return;
    }
    if (_tapCount == _requiredTapCount) {
        setState(RecognizerState::Started);
        _initGestureInfo();
    } else {
        setState(RecognizerState::Cancelled);  // The first touch has to be a tap.
    }
}

void TapAndPanGestureRecognizer::_doUpdateStartedState(const TouchEvent& event) {
    if (event.phase == TouchEventPhase::Began) {
        setState(RecognizerState::Cancelled);
    } else if (event.phase == TouchEventPhase::Moved) {
        _updateTouchPoints(event.points);
        // Measured from the touch-down, not from the last move, so slow movement adds up until it
        // counts.
        if (_position.distance(_downPosition) > _moveThreshold) {
            setState(RecognizerState::Changed);
            _updateGestureInfo();
        }
    } else {
        reset();
    }
}

void TapAndPanGestureRecognizer::_doUpdateChangedState(const TouchEvent& event) {
    if (event.phase == TouchEventPhase::Began) {
        // A further finger ends the zoom. Finished rather than a reset keeps the remaining fingers
        // from starting another before they have all lifted.
        setState(RecognizerState::Finished);
    } else if (event.phase == TouchEventPhase::Moved) {
        _updateTouchPoints(event.points);
        if (_position.distance(_lastPosition) > _moveThreshold) {
            _updateGestureInfo();
        }
    } else if (isLift(event.phase)) {
        reset();
    } else {
        throw std::logic_error("unreachable code");
    }
}

void TapAndPanGestureRecognizer::_doUpdateEndState(const TouchEvent& event) {
    if (isLift(event.phase) && event.touchCount == 0) {
        reset();
    }
}

void TapAndPanGestureRecognizer::_updateTouchPoints(const TouchPoints& points) {
    _position = points.begin()->second->getPosition();
}

void TapAndPanGestureRecognizer::_initGestureInfo() {
    _startRecognition();
    _touchEventManager->initZoom(_lastPosition.y - _position.y, _downPosition);
}

void TapAndPanGestureRecognizer::_updateGestureInfo() {
    // The value covers the whole drag since the touch-down, not the step since the last report.
    // From y 300, a move to 290 gives 10 * 4.5 = 45 and a move to 280 gives 90; moving below the
    // start makes it negative.
    const float rise = _downPosition.y - _position.y;
    _touchEventManager->addZoom(rise * kZoomPerPixel, _downPosition);
    // Only the vertical part counts, so a sideways drag does not cancel the double tap or the pan
    // from here.
    if (std::abs(rise) > _beginThreshold) {
        _requestCancelExclusiveGestures(TouchEventPhase::Moved);
    }
    _lastPosition = _position;
}

}  // namespace orvex::app::input::touch
