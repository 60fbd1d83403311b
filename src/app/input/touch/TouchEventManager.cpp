/*
 * Keeps the latest state and measurements of each gesture between the recognizers that write them
 * and the readers that poll them. An init method starts a gesture's figures, the matching add
 * method updates them, and `isProcessing` turns state and figures into a yes or no for the reader.
 * `finishRead` and `clearSucceeded` then retire what has been seen. Those two and the recognizers'
 * setters lock for themselves, so they are not for a caller already holding the lock, while
 * `isProcessing` and the getters leave locking to the caller.
 */
#include "app/input/touch/TouchEventManager.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "app/IAppEngine.h"
#include "app/input/touch/ITouchEventReceiver.h"
#include "base/toolkit/Clock.h"
#include "view/IRenderView.h"
#include "view/IRenderViewTouchManager.h"

namespace orvex::app::input::touch {

namespace {

using math::Vector2f;
using HostTime = EventInfo::HostStamps::Milliseconds;

/// Readings that follow each other this closely count as one.
constexpr std::chrono::milliseconds kBurst{6};
// A rotation reading 4 ms after the last one thus stands by itself, where a zoom reading would
// still belong to the burst.
constexpr std::chrono::milliseconds kRotationBurst{3};

std::chrono::nanoseconds now() {
    // A steady clock never runs backwards, so intervals cannot turn negative. Its epoch is
    // arbitrary, so these times are not comparable with the host's stamps that pans use.
    return base::toolkit::Clock::SteadyNow().time_since_epoch();
}

std::size_t fingerCountOf(GestureType tap) {
    switch (tap) {
        case GestureType::OneFingerSingleTap:
        case GestureType::OneFingerDoubleTap:
        case GestureType::LongTap:
        case GestureType::TapAndPan:
            return 1;
        case GestureType::TwoFingerSingleTap:
        case GestureType::TwoFingerDoubleTap:
            return 2;
        default:
            throw std::logic_error("invalid parameter");
    }
}

}  // namespace

bool TouchEventManager::isProcessing(GestureType type) {
    // `resetAll` empties the states but leaves the tap positions, so without this check an old tap
    // would still be reported.
    if (!_states.contains(type)) {
        return false;
    }
    const RecognizerState state = getState(type);
    const bool changed = state == RecognizerState::Changed;
    const bool underWay = changed || state == RecognizerState::Started;
    const bool finished = state == RecognizerState::Finished;
    switch (type) {
        case GestureType::OneFingerSingleTap:
        case GestureType::OneFingerDoubleTap:
        case GestureType::TwoFingerSingleTap:
        case GestureType::TwoFingerDoubleTap:
        case GestureType::LongTap:
            // Judged by the published positions and not by the state, so a tap stays visible until
            // `finishRead`, whatever state its recognizer has moved on to.
            return _hasTap(type);
        case GestureType::Pan:
            return _reportedPan.takeNews(underWay, finished, _info.panStart, _info.panDelta);
        case GestureType::LongTapAndDrag:
            // Unlike a pan, a drag that has merely started is no news; it has to have changed.
            return _reportedDrag.takeNews(changed, finished, _info.dragStart, _info.dragDelta);
        case GestureType::Rotate:
        case GestureType::Zoom:
        case GestureType::Tilt:
            // Success keeps counting as news until `clearSucceeded` turns it into `Finished`.
            return underWay || state == RecognizerState::Succeeded;
        default:
            return changed;
    }
}

bool TouchEventManager::Reported::takeNews(bool underWay, bool finished,
                                           const Vector2f& gestureStart,
                                           const Vector2f& gestureDelta) {
    if (underWay) {
        delta = gestureDelta;
        return true;
    }
    // The start is recorded only on a finish, so it marks which finished gesture was last handled.
    // A pan from (10, 10), last read under way at (5, 0) and finished at (8, 0), is news once: the
    // start is new and the delta differs. The next read finds the same start and stops here. Had
    // it finished at (5, 0), there would be no news at all.
    if (!finished || std::exchange(start, gestureStart) == gestureStart) {
        return false;
    }
    return std::exchange(delta, gestureDelta) != gestureDelta;
}

bool TouchEventManager::_hasTap(GestureType type) const {
    return _tapType == type && std::ranges::any_of(_info.tapPositions, [](const Vector2f& tap) {
               return tap != kNoPosition;
           });
}

Vector2f TouchEventManager::getFirstTouchPoint() const {
    const ITouchEventReceiver* receiver = _engine ? _engine->getTouchEventReceiver() : nullptr;
    // While the first finger is down its current position comes from the receiver. After its lift,
    // or if no view holds the touch, the place of the last recorded lift is used.
    const Vector2f position =
        receiver && _firstTouchId ? receiver->getTouchPoint(*_firstTouchId) : kNoPosition;
    return position != kNoPosition ? position : _firstTouchEndPosition;
}

RecognizerState TouchEventManager::getState(GestureType type) const {
    const auto found = _states.find(type);
    return found != _states.end() ? found->second : RecognizerState::Cancelled;
}

base::toolkit::RectangleI TouchEventManager::getViewport() const {
    return _renderView ? _renderView->getViewport().getRectangle()
                       : base::toolkit::RectangleI::Zero();
}

void TouchEventManager::finishRead() {
    const std::lock_guard guard(_lock);
    _firstTouchStarted = false;
    _firstTouchEnded = false;
    // The tap type and sequence number stay; blank positions alone make `_hasTap` false.
    _info.tapPositions.fill(kNoPosition);
}

void TouchEventManager::clearSucceeded() {
    const std::lock_guard guard(_lock);
    for (auto& [type, state] : _states) {
        if (state == RecognizerState::Succeeded) {
            state = RecognizerState::Finished;
        }
    }
}

void TouchEventManager::setState(GestureType type, RecognizerState state) {
    const std::lock_guard guard(_lock);
    _states[type] = state;
}

void TouchEventManager::resetAll() {
    const std::lock_guard guard(_lock);
    _states.clear();
    // Pan, zoom and other figures are kept, but `getState` now gives `Cancelled` for each gesture.
    resetTouchCenterPosLocked();
}

void TouchEventManager::setTapPos(const TapPoints& taps, GestureType type) {
    // Done before anything is written, so a type that is no tap throws and leaves the published
    // tap as it was.
    const std::size_t fingers = fingerCountOf(type);
    EventInfo::TapPositions positions = EventInfo::NoTaps();
    std::size_t count = 0;
    for (const TapPoint& tap : taps) {
        // Used places beyond the finger count are dropped: a one-finger tap publishes the first
        // place alone.
        if (tap.used && count < fingers) {
            positions[count++] = tap.position;
        }
    }
    {
        // The lock ends with this block, before the view is told, because the host may call back
        // into methods that take it. The event is sent from the local `positions` for the same
        // reason.
        const std::lock_guard guard(_lock);
        _info.tapPositions = positions;
        ++_info.tapSequence;
        _tapType = type;
    }
    if (type == GestureType::OneFingerSingleTap && _renderView) {
        _renderView->getRenderViewTouchManager()->sendTapEvent(positions.front());
    }
}

void TouchEventManager::initPan(const Vector2f& start, double time) {
    const std::lock_guard guard(_lock);
    _info.panStart = start;
    _info.panDelta = Vector2f::Zero();
    _info.panTime.restart(HostTime(time));
}

void TouchEventManager::addPan(const Vector2f& step, double time) {
    const std::lock_guard guard(_lock);
    // Steps add up: (3, 0) and then (4, 1) give (7, 1). Zoom, rotation and tilt replace their
    // values instead.
    _info.panDelta += step;
    _info.panTime.advance(HostTime(time), kBurst);
}

void TouchEventManager::initLongTapAndDrag(const Vector2f& start) {
    const std::lock_guard guard(_lock);
    _info.dragStart = start;
    _info.dragDelta = Vector2f::Zero();
    _info.dragTime.restart(now());
    // Or a touch that never became a drag would count as news for differing from the last one.
    _reportedDrag.delta = Vector2f::Zero();
}

void TouchEventManager::addLongTapAndDrag(const Vector2f& step) {
    const std::lock_guard guard(_lock);
    _info.dragDelta += step;
    _info.dragTime.advance(now(), kBurst);
}

void TouchEventManager::initZoom(float distance, const Vector2f& center) {
    const std::lock_guard guard(_lock);
    // Start and current values begin equal, so a zoom shows no change until the first `addZoom`.
    _info.zoomDistance = _info.zoomStartDistance = distance;
    _info.zoomCenter = _info.zoomStartCenter = center;
    _info.zoomTime.restart(now());
}

void TouchEventManager::addZoom(float distance, const Vector2f& center) {
    const std::lock_guard guard(_lock);
    _info.zoomDistance = distance;
    _info.zoomCenter = center;
    _info.zoomTime.advance(now(), kBurst);
}

void TouchEventManager::initRotation(const Vector2f& center, float distance) {
    const std::lock_guard guard(_lock);
    _info.rotation = 0.0f;
    _info.rotationCenter = _info.rotationStartCenter = center;
    _info.rotationDistance = distance;
    _info.rotateTime.restart(now());
}

void TouchEventManager::addRotation(float angle, const Vector2f& center, float distance) {
    const std::lock_guard guard(_lock);
    _info.rotation = angle;
    _info.rotationCenter = center;
    _info.rotationDistance = distance;
    _info.rotateTime.advance(now(), kRotationBurst);
}

void TouchEventManager::initTilt(const Vector2f& center) {
    const std::lock_guard guard(_lock);
    _info.tilt = 0.0f;
    _info.tiltStart = center;
    _info.tiltTime.restart(now());
}

/// Unlike the other gestures, a tilt counts its interval from the start of the current burst.
void TouchEventManager::addTilt(float tilt) {
    const std::lock_guard guard(_lock);
    const auto time = now();
    // After a pause, a reading at 120 ms sets `previous` and `last` to 120, an interval of zero.
    // One at 123 ms moves only `last`, which makes it 3 ms.
    if (time - _info.tiltTime.last > kBurst) {
        _info.tiltTime.previous = time;
    }
    _info.tiltTime.last = time;
    _info.tilt = tilt;
}

void TouchEventManager::startFirstTouch(TouchId id) {
    _firstTouchId = id;
    // Both flags stay set until `finishRead`, so a touch that begins and ends between two reads
    // still shows as both.
    _firstTouchStarted = true;
}

void TouchEventManager::endFirstTouch(TouchId id, const TouchPoint& point) {
    // Lifts of other fingers are ignored, as is any lift when no first touch is recorded.
    if (_firstTouchId == id) {
        _firstTouchId.reset();
        _firstTouchEnded = true;
        _firstTouchEndPosition = point.getPosition();
    }
}

}  // namespace orvex::app::input::touch
