/*
 * Groups taps by place and checks how far and how long fingers stray, so that a recognizer built
 * on it can tell when its tap is complete. Each tap joins a recorded place or takes an unused
 * slot, and completeness is read from the hit counts. Start positions are read and cleared here
 * but not filled.
 */
#include "app/input/touch/TapGestureRecognizerBase.h"

#include <algorithm>

namespace orvex::app::input::touch {

TapGestureRecognizerBase::TapGestureRecognizerBase(
    const std::shared_ptr<GestureRecognizerManager>& manager, float ppi,
    const Description& description, double toleranceMm)
    : GestureRecognizerBase(manager, ppi, description), _tapTolerance(_toPixels(toleranceMm)) {
    GestureRecognizerBase::setState(RecognizerState::Possible);
}

void TapGestureRecognizerBase::reset() {
    _clearTapPointList();
    _startPositions.clear();
    _stopTimer();
    _stopCancelTimer();
    _tapCount = 0;
    setState(RecognizerState::Possible);
}

void TapGestureRecognizerBase::_addToTapPointList(TouchId id, const math::Vector2f& position) {
    // Distance is taken from the first tap of a place, which is not moved by later ones. With a
    // tolerance of 10, taps at x = 0, 8 and 16 make two places, as 16 is too far from 0.
    if (const auto place = _comparePointWithPrevTapPoints(position)) {
        ++_tapRecords[*place].hitCount;
        return;
    }
    const auto unused = std::ranges::find(_tapRecords, false, &TapPoint::used);
    if (unused != _tapRecords.end()) {
        *unused = {.used = true, .touchId = id, .hitCount = 1, .position = position};
    }
}

std::optional<std::size_t> TapGestureRecognizerBase::_comparePointWithPrevTapPoints(
    const math::Vector2f& position) const {
    // Stopping at the first unused slot relies on slots being filled from the front.
    for (std::size_t i = 0; i < _tapRecords.size() && _tapRecords[i].used; ++i) {
        if (_tapRecords[i].position.distance(position) <= _tapTolerance) {
            return i;
        }
    }
    return std::nullopt;
}

TapGestureRecognizerBase::TapStatus TapGestureRecognizerBase::_getTapStatus() const {
    TapStatus status;
    for (const TapPoint& tap : _tapRecords) {
        status.used += tap.used;
        // A place tapped more often than required is not complete.
        status.complete += tap.used && tap.hitCount == _requiredTapCount;
    }
    return status;
}

bool TapGestureRecognizerBase::_areTapsComplete() const {
    const auto [used, complete] = _getTapStatus();
    // A two-finger double tap needs 2 and 2; a stray third place makes `used` 3 and fails it.
    return used == _requiredTouchCount && complete == _requiredTouchCount;
}

bool TapGestureRecognizerBase::_hasAnyFingerWandered(const TouchPoints& points) const {
    return std::ranges::any_of(points, [this](const auto& entry) {
        const auto& [id, point] = entry;
        const auto start = _startPositions.find(id);
        return start != _startPositions.end() && point->isDown() &&
               start->second.distance(point->getPosition()) > _tapTolerance;
    });
}

void TapGestureRecognizerBase::_startCancelTimer() {
    _cancelTimerRunning = true;
    _cancelTimer.start();
}

bool TapGestureRecognizerBase::_isHeldTooLong() const {
    return _cancelTimerRunning && _cancelTimer.getElapsedTime() > kHoldMilliseconds;
}

}  // namespace orvex::app::input::touch
