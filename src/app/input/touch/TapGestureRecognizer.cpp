/*
 * Recognizes single and double taps with one or two fingers, one kind for each instance.
 * Touch-downs start or continue a candidate, the last lift completes a tap, and updateTimer
 * decides what the pause after it means. Single and double taps compete for the same touches: they
 * look each other up through the manager and cancel each other through the exclusion lists.
 * Publishing resets the recognizer first, so it is ready for new touches by the time the tap goes
 * out.
 */
#include "app/input/touch/TapGestureRecognizer.h"

#include <stdexcept>

#include "app/input/touch/GestureRecognizerManager.h"

namespace orvex::app::input::touch {

namespace {

constexpr double kToleranceMm = 5.0;

// Lists, for each phase, the gestures to cancel when this kind gets that far. A single tap drops
// the double tap only at Timer, when no second tap can follow, whereas a double tap drops the
// single tap as early as its second touch-down.
std::map<TouchEventPhase, std::vector<GestureType>> exclusionsOf(TapType kind) {
    using enum GestureType;
    switch (kind) {
        case TapType::OneFingerSingleTap:
            return {{TouchEventPhase::Ended, {LongTapAndDrag, LongTap}},
                    {TouchEventPhase::Timer, {OneFingerDoubleTap, TapAndPan}}};
        case TapType::OneFingerDoubleTap:
            return {{TouchEventPhase::Began, {OneFingerSingleTap, LongTap, LongTapAndDrag}},
                    {TouchEventPhase::Ended, {OneFingerSingleTap, TapAndPan}}};
        case TapType::TwoFingerSingleTap:
            return {{TouchEventPhase::Ended, {TwoFingerDoubleTap}}};
        default:
            return {};
    }
}

}  // namespace

TapGestureRecognizer::TapGestureRecognizer(const std::shared_ptr<GestureRecognizerManager>& manager,
                                           TapType kind, float ppi, bool reportAtOnce)
    : TapGestureRecognizerBase(manager, ppi, _describe(kind), kToleranceMm),
      _reportAtOnce(reportAtOnce) {
    _exclusiveGestures = exclusionsOf(kind);
}

TapGestureRecognizer::Description TapGestureRecognizer::_describe(TapType kind) {
    switch (kind) {
        case TapType::OneFingerSingleTap:
            // The two numbers are the fingers and then the taps needed.
            return {"oneFingerSingleTap", GestureType::OneFingerSingleTap, 1, 1};
        case TapType::OneFingerDoubleTap:
            return {"oneFingerDoubleTap", GestureType::OneFingerDoubleTap, 1, 2};
        case TapType::TwoFingerSingleTap:
            return {"twoFingerSingleTap", GestureType::TwoFingerSingleTap, 2, 1};
        case TapType::TwoFingerDoubleTap:
            return {"twoFingerDoubleTap", GestureType::TwoFingerDoubleTap, 2, 2};
        default:
            throw std::logic_error("unknown gesture!!");
    }
}

bool TapGestureRecognizer::canRecognize() {
    if (!TapGestureRecognizerBase::canRecognize()) {
        return false;
    }
    const auto manager = _manager.lock();
    if (!manager || !_isSingleTap()) {
        return true;
    }
    // A single tap gives way to the double tap with the same number of fingers, but only once that
    // one has its first tap.
    const auto doubleTap =
        manager->getGestureRecognizer(_requiredTouchCount == 1 ? GestureType::OneFingerDoubleTap
                                                               : GestureType::TwoFingerDoubleTap);
    return !doubleTap || !doubleTap->isRecognizing();
}

bool TapGestureRecognizer::isRecognizing() const {
    // A double tap counts only after one complete tap. Both kinds see the first touch, and without
    // this condition it would block the single tap at once.
    return _state == RecognizerState::Started && (_isSingleTap() || _tapCount >= 1);
}

void TapGestureRecognizer::update(const TouchEvent& event) {
    if (event.phase == TouchEventPhase::Began) {
        _onBegan(event);
    } else if (isLift(event.phase)) {
        _onLifted(event);
    } else if (_state == RecognizerState::Started && _hasAnyFingerWandered(event.points)) {
        cancel();
    }
}

void TapGestureRecognizer::_onBegan(const TouchEvent& event) {
    if (event.touchCount > _requiredTouchCount) {
        // One finger too many discards the candidate, along with the taps counted so far.
        reset();
    } else if (_state == RecognizerState::Started) {
        _onFurtherTouch(event);
    } else if (_state != RecognizerState::Possible) {
        throw std::logic_error("unreachable code");
    } else if (canRecognize() && event.touchCount == _requiredTouchCount) {
        setState(RecognizerState::Started);
        // Started only for the first touch, so the wait of a double tap also counts from there and
        // not from its second touch.
        _sinceBegan.start();
        _watchFinger(event);
    }
}

void TapGestureRecognizer::_onFurtherTouch(const TouchEvent& event) {
    _stopTimer();
    // Compares with the positions recorded when the earlier tap lifted.
    const bool samePlace =
        _comparePointWithPrevTapPoints(event.getPoint().getPosition()).has_value();
    if (_isSingleTap() && samePlace) {
        reset();  // It is turning into a double tap.
    } else if (_isSingleTap()) {
        // The tap that was waiting stands by itself, and this touch begins something new.
        if (const auto manager = _manager.lock()) {
            // Set before the tap is published, because publishing can already bring in the next
            // touches.
            manager->setResetAllOnce(true);
        }
        _doGestureRecognized();
    } else if (samePlace) {
        _requestCancelExclusiveGestures(TouchEventPhase::Began);
        _watchFinger(event);
    } else {
        cancel();
    }
}

void TapGestureRecognizer::_watchFinger(const TouchEvent& event) {
    _startCancelTimer();
    _startPositions[event.id] = event.getPoint().getPosition();
}

void TapGestureRecognizer::_onLifted(const TouchEvent& event) {
    if (_state != RecognizerState::Started) {
        // A candidate that has ended is cleared only when no finger is left, so the rest of the
        // same touch cannot start a new one.
        if (event.touchCount == 0) {
            reset();
        }
        return;
    }
    _addToTapPointList(event.id, event.getPoint().getPosition());
    _startPositions.erase(event.id);
    if (event.touchCount == 0) {
        _onTapFinished();
    }
}

void TapGestureRecognizer::_onTapFinished() {
    // Checked only after the last finger is up, so the fingers of a two-finger tap may lift one
    // after the other.
    if (_getTapStatus().used != _requiredTouchCount) {
        cancel();
        return;
    }
    // The limit on holding ends with the lift; from here the wait for a next tap takes over.
    _stopCancelTimer();
    ++_tapCount;
    if (_areTapsComplete()) {
        _requestCancelExclusiveGestures(TouchEventPhase::Ended);
        // Reporting at once skips the wait below, so a single tap is published at its lift, before
        // it is known whether a second one follows.
        if (_reportAtOnce) {
            _doGestureRecognized();
            return;
        }
    }
    _startTimer();
}

void TapGestureRecognizer::updateTimer() {
    if (_state != RecognizerState::Started) {
        return;
    }
    // The wait counts from the touch-down, so a slow tap is not published any later.
    if (_timerRunning && _sinceBegan.getElapsedTime() > kNextTapMilliseconds) {
        // The timer runs only between a completed tap and the next touch-down, so this does not
        // interrupt a finger that is still down.
        _onWaitOver();
    } else if (_isHeldTooLong()) {
        cancel();
    }
}

void TapGestureRecognizer::_onWaitOver() {
    // A double tap whose second tap never came ends in the cancel below, with its count at 1 of 2.
    if (_tapCount == _requiredTapCount) {
        _requestCancelExclusiveGestures(TouchEventPhase::Timer);
        _doGestureRecognized();
    } else if (_tapCount < _requiredTapCount) {
        cancel();
    } else {
        throw std::logic_error("unreachable code");
    }
}

/// Publishing comes last: it can call the host, and through it bring further touches here.
void TapGestureRecognizer::_doGestureRecognized() {
    // Copied before reset(), so that what is published does not depend on what the reset leaves in
    // the record.
    const TapPoints taps = _tapRecords;
    reset();
    _touchEventManager->setTapPos(taps, getType());
}

}  // namespace orvex::app::input::touch
