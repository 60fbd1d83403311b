/*
 * Tells a turn, a pinch and a vertical slide of two fingers apart, and passes the winner on to the
 * touch event manager. When an event leaves two fingers down, their positions become the starting
 * snapshot; moves are then measured against it or a later snapshot, in units of thresholds. The
 * first clear leader is chosen, and later moves report that gesture alone until a finger lifts or
 * another comes down. The choice decides where setState publishes, so it is cleared after the
 * final state has gone out. The end of a gesture also starts the pan delay, which updateTimer or
 * reset lifts.
 */
#include "app/input/touch/ExclusiveRotateZoomTiltRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/input/touch/GestureRecognizerManager.h"
#include "app/input/touch/TouchEventManager.h"

namespace orvex::app::input::touch {

namespace {

using math::Vector2f;

/// What it takes to start. For a turn, this is the sideways travel of one finger.
constexpr double kRotateThresholdMm = 0.85;
constexpr double kZoomThresholdMm = 0.9;
constexpr double kTiltThresholdMm = 1.0;

/// The share of those that it takes to report again.
constexpr double kMoveThresholdShare = 0.1;

/// By how many thresholds the chosen gesture must lead the others.
constexpr double kLead = 0.8;

/// How much of a turn is held against a tilt, since turning moves the fingers vertically too.
constexpr double kTurnDiscount = 0.9;
constexpr float kTiltPerPixel = 0.0025f;

constexpr std::int64_t kPanDelayMilliseconds = 200;

/// No hand turns this far between two events: the angle has crossed from pi to minus pi.
constexpr float kWrapAngle = 4.7f;

// A turn from 3.0 to -3.0 radians that is measured as -6.0 becomes -6.0 + 6.283 = 0.283, the short
// way round.
float angleBetween(const Vector2f& from, const Vector2f& to) {
    constexpr float kFullTurn = 2 * std::numbers::pi_v<float>;
    const float angle = Vector2f::getSignedAngle(from, to);
    return std::abs(angle) > kWrapAngle ? angle - std::copysign(kFullTurn, angle) : angle;
}

// A screen density of 0 makes the zoom and tilt thresholds 0. The factor is then 0 and starts
// nothing, where a division would give infinity or NaN.
double inThresholds(double value, double threshold) {
    return threshold != 0.0 ? value / threshold : 0.0;
}

/// At most one of three can lead, so the gestures need not be compared any further.
bool leads(double factor, double rival, double otherRival) {
    // Against rivals of 0.6 and 0.3, a factor of 1.5 leads because it exceeds 1.4; against 0.8 it
    // would need more than 1.6.
    return factor >= 1.0 && factor > std::max(rival, otherRival) + kLead;
}

}  // namespace

ExclusiveRotateZoomTiltRecognizer::ExclusiveRotateZoomTiltRecognizer(
    const std::shared_ptr<GestureRecognizerManager>& manager, float ppi)
    : GestureRecognizerBase(manager, ppi,
                            {.name = "ExclusiveRotateZoomTiltRecognizer",
                             .type = GestureType::RotateZoomTilt,
                             .touchCount = 2,
                             .tapCount = 1}) {
    _exclusiveGestures[TouchEventPhase::Moved] = {GestureType::TwoFingerSingleTap,
                                                  GestureType::TwoFingerDoubleTap};
    // Nothing is chosen yet, so this publishes Possible under all three gestures.
    setState(RecognizerState::Possible);
}

bool ExclusiveRotateZoomTiltRecognizer::canRecognize() {
    return GestureRecognizerBase::canRecognize() && !_isAnyProcessing({GestureType::Pan});
}

void ExclusiveRotateZoomTiltRecognizer::setState(RecognizerState state) {
    _state = state;
    for (const GestureType type : {GestureType::Rotate, GestureType::Zoom, GestureType::Tilt}) {
        if (!_chosen || _chosen == type) {
            _touchEventManager->setState(type, state);
        }
    }
}

void ExclusiveRotateZoomTiltRecognizer::cancel() {
    // Publishes before the choice is dropped; the other way round, Cancelled would go out under
    // all three gestures. Unlike the base version this does not reset, so the state stays
    // Cancelled and _onMoved ignores moves until a restart or a reset.
    setState(RecognizerState::Cancelled);
    _chosen.reset();
}

void ExclusiveRotateZoomTiltRecognizer::reset() {
    setState(RecognizerState::Possible);
    _chosen.reset();
    // The timer runs only while this recognizer holds the delay, so a pan delay that it did not
    // set is left alone.
    if (_timerRunning) {
        _endPanDelay();
    }
}

void ExclusiveRotateZoomTiltRecognizer::updateTimer() {
    if (_hasTimerPassed(kPanDelayMilliseconds)) {
        _endPanDelay();
    }
}

void ExclusiveRotateZoomTiltRecognizer::_endPanDelay() {
    if (const auto manager = _manager.lock()) {
        manager->clearPanDelay();
    }
    // Stops even if the manager is gone, or updateTimer would come back here on each call.
    _stopTimer();
}

void ExclusiveRotateZoomTiltRecognizer::update(const TouchEvent& event) {
    if (event.phase == TouchEventPhase::Moved) {
        _onMoved(event);
        return;
    }
    // The count is the one after the event: a second finger coming down and a third one lifting
    // both give two, and both start afresh.
    if (event.touchCount == _requiredTouchCount) {
        _restart(event.points);
    } else if (event.phase == TouchEventPhase::Began) {
        _onOtherTouch();
    } else if (_isUnderWay()) {
        _onGestureEnded();
    }
    _chosen.reset();
}

void ExclusiveRotateZoomTiltRecognizer::_restart(const TouchPoints& points) {
    if (_state != RecognizerState::Possible) {
        setState(RecognizerState::Possible);
    }
    if (_updateTouchPoints(points)) {
        // Equal snapshots make the first move measure from zero; leftovers of an earlier gesture
        // would count as movement.
        _initial = _reported = _previous = _current;
        _initGestureInfo();
    }
}

void ExclusiveRotateZoomTiltRecognizer::_onOtherTouch() {
    // A gesture that has reported once is still Started and gets cancelled; from the second report
    // on it finishes. The first finger of a new touch comes through here too, and the reset then
    // ends a pan delay that is still running.
    setState(_state == RecognizerState::Changed ? RecognizerState::Finished
                                                : RecognizerState::Cancelled);
    reset();
}

void ExclusiveRotateZoomTiltRecognizer::_onGestureEnded() {
    setState(RecognizerState::Succeeded);
    if (const auto manager = _manager.lock(); manager && !manager->isPanDelayed()) {
        manager->setPanDelay();
        _startTimer();
    }
}

void ExclusiveRotateZoomTiltRecognizer::_onMoved(const TouchEvent& event) {
    if (event.touchCount != _requiredTouchCount || !_updateTouchPoints(event.points)) {
        return;
    }
    // After Cancelled or Succeeded, moves are ignored until the state is Possible again.
    if (!_isUnderWay() && _state != RecognizerState::Possible) {
        return;
    }
    const auto target = _isUnderWay() ? RecognizerState::Changed : RecognizerState::Started;
    _updateFactors(target);
    // The order counts: _evaluateRules makes the choice, so it must not run while a pan blocks
    // recognition, and setState needs that choice to publish under the right gesture.
    if (canRecognize() && _evaluateRules(target)) {
        setState(target);
        _doGestureRecognized();
        _reported = _current;
    }
    _previous = _current;
}

bool ExclusiveRotateZoomTiltRecognizer::_updateTouchPoints(const TouchPoints& points) {
    Fingers fingers;
    int count = 0;
    // The fingers must come in the same order in each event. Swapped, the span would point the
    // other way and read as a turn of about 3.14, which is below the wrap limit of 4.7 and would
    // pass as real. A third finger overwrites the second, but the count then rejects the result
    // before _current changes.
    for (const auto& [id, point] : points) {
        if (point->isDown()) {
            (count++ == 0 ? fingers.first : fingers.second) = point->getPosition();
        }
    }
    if (count != _requiredTouchCount) {
        reset();
        return false;
    }
    _current = fingers;
    return true;
}

void ExclusiveRotateZoomTiltRecognizer::_initGestureInfo() {
    _startRecognition();
    _rotation = 0.0f;
    _tilt = 0.0f;
    const float distance = _initial.getSpan().length();
    // The winner is not known yet, so all three gestures get their starting values.
    _touchEventManager->initRotation(_initial.getCenter(), distance);
    _touchEventManager->initTilt(_initial.getCenter());
    _touchEventManager->initZoom(distance, _initial.getCenter());
}

double ExclusiveRotateZoomTiltRecognizer::_getRotateThreshold(double fingerDistance) const {
    // The same sideways travel is a smaller angle when the fingers are farther apart: about 0.034
    // radians at 25 mm, 0.017 at 50 mm. A distance of 0 gives a quarter turn, as atan2 does not
    // divide by it.
    return std::atan2(kRotateThresholdMm, fingerDistance / _pixelsPerMm);
}

double ExclusiveRotateZoomTiltRecognizer::_getZoomThreshold() const {
    // At 254 pixels per inch, or 10 per millimetre, this is 9 pixels.
    return _toPixels(kZoomThresholdMm);
}

double ExclusiveRotateZoomTiltRecognizer::_getTiltThreshold() const {
    return _toPixels(kTiltThresholdMm);
}

double ExclusiveRotateZoomTiltRecognizer::_getRotateFactor(double threshold) const {
    return inThresholds(std::abs(angleBetween(_initial.getSpan(), _current.getSpan())), threshold);
}

double ExclusiveRotateZoomTiltRecognizer::_getZoomFactor(double threshold) const {
    // Measured from the last report, so that slow changes add up. With a threshold of 0.9 pixels,
    // a spread of 0.5 stays silent, and another 0.5 reports at 1.0 / 0.9 = 1.11.
    const float change = _current.getSpan().length() - _reported.getSpan().length();
    return inThresholds(std::abs(change), threshold);
}

double ExclusiveRotateZoomTiltRecognizer::_getTiltFactor(double threshold) const {
    // The finger that has moved further vertically counts: 30 and 12 pixels give 30.
    const double travel = std::max(std::abs(_initial.first.y - _current.first.y),
                                   std::abs(_initial.second.y - _current.second.y));
    const double turn = std::abs(angleBetween(_reported.getSpan(), _current.getSpan()));
    const double byTurning =
        std::tan(kTurnDiscount * turn) * _reported.getSpan().length() / _pixelsPerMm;
    return inThresholds(travel - byTurning, threshold);
}

void ExclusiveRotateZoomTiltRecognizer::_updateFactors(RecognizerState target) {
    // Going on takes a tenth of what starting takes: 9 pixels of zoom become 0.9.
    const double share = target == RecognizerState::Started ? 1.0 : kMoveThresholdShare;
    _factors = {
        .rotate = _getRotateFactor(share * _getRotateThreshold(_previous.getSpan().length())),
        .zoom = _getZoomFactor(share * _getZoomThreshold()),
        .tilt = _getTiltFactor(share * _getTiltThreshold())};
}

bool ExclusiveRotateZoomTiltRecognizer::_evaluateRules(RecognizerState target) {
    const auto [rotate, zoom, tilt] = _factors;
    // Once under way, the rivals no longer matter, however far they get.
    if (target == RecognizerState::Changed) {
        return (_chosen == GestureType::Rotate && rotate >= 1.0) ||
               (_chosen == GestureType::Zoom && zoom >= 1.0) ||
               (_chosen == GestureType::Tilt && tilt >= 1.0);
    }
    if (leads(rotate, zoom, tilt)) {
        _chosen = GestureType::Rotate;
    } else if (leads(zoom, rotate, tilt)) {
        _chosen = GestureType::Zoom;
    } else if (leads(tilt, rotate, zoom)) {
        _chosen = GestureType::Tilt;
    }
    // Without a clear leader, as with 1.2 against 1.0, the state stays Possible and the next move
    // tries again.
    return _chosen.has_value();
}

void ExclusiveRotateZoomTiltRecognizer::_doGestureRecognized() {
    const float distance = _current.getSpan().length();
    if (_chosen == GestureType::Rotate) {
        // Adds the step since the previous event, so the earlier moves that went into reaching the
        // threshold do not show up as a jump at the start.
        _rotation += _getRotateAngle();
        _touchEventManager->addRotation(_rotation, _current.getCenter(), distance);
    } else if (_chosen == GestureType::Zoom) {
        _touchEventManager->addZoom(distance, _previous.getCenter());
    } else {
        _tilt += _getTiltAngle();
        _touchEventManager->addTilt(_tilt);
    }
    _requestCancelExclusiveGestures(TouchEventPhase::Moved);
}

float ExclusiveRotateZoomTiltRecognizer::_getRotateAngle() const {
    return angleBetween(_previous.getSpan(), _current.getSpan());
}

float ExclusiveRotateZoomTiltRecognizer::_getTiltAngle() const {
    // A centre that goes from y 400 to y 360 adds 40 * 0.0025 = 0.1; a growing y lowers the tilt.
    return (_previous.getCenter().y - _current.getCenter().y) * kTiltPerPixel;
}

}  // namespace orvex::app::input::touch
