/*
 * Tracks which fingers are down, offers each accepted touch event to the recognizers in turn, and
 * then publishes the touch count and centre to the touch event manager. Recognizers can reach back
 * in during that pass, to cancel one another or to ask for a fresh start, and the host may even
 * reset or release the manager. Loops therefore watch _resetCount, and the entry points for
 * touches and timers hold a shared pointer to the manager itself until they return.
 */
#include "app/input/touch/GestureRecognizerManager.h"

#include <algorithm>
#include <utility>

#include "app/input/touch/ExclusiveRotateZoomTiltRecognizer.h"
#include "app/input/touch/LongTapAndDragGestureRecognizer.h"
#include "app/input/touch/LongTapGestureRecognizer.h"
#include "app/input/touch/PanGestureRecognizer.h"
#include "app/input/touch/TapAndPanGestureRecognizer.h"
#include "app/input/touch/TapGestureRecognizer.h"
#include "app/input/touch/TouchEventManager.h"
#include "base/toolkit/Clock.h"

namespace orvex::app::input::touch {

namespace {

using base::toolkit::Clock;

// Lookups go through this, so disabling Zoom, for example, disables turning and tilting as well.
GestureType recognizerTypeOf(GestureType type) {
    const bool twoFinger =
        type == GestureType::Rotate || type == GestureType::Zoom || type == GestureType::Tilt;
    return twoFinger ? GestureType::RotateZoomTilt : type;
}

/// Holds a touch event manager's lock.
class WriteLock {
public:
    explicit WriteLock(TouchEventManager& manager) : _manager(manager) { _manager.getLock(); }
    // A copy would release the lock a second time.
    WriteLock(const WriteLock&) = delete;
    ~WriteLock() { _manager.releaseLock(); }

private:
    TouchEventManager& _manager;
};

}  // namespace

GestureRecognizerManager::GestureRecognizerManager(
    std::shared_ptr<TouchEventManager> touchEventManager)
    : _touchEventManager(std::move(touchEventManager)), _createdAt(Clock::SteadyNow()) {
    // The touch event manager must not be null here; it becomes null later, through
    // releaseInstance.
    const WriteLock lock(*_touchEventManager);
    _touchEventManager->resetTouchCenterPosLocked();
}

void GestureRecognizerManager::addRecognizer(
    const std::shared_ptr<IGestureRecognizer>& recognizer) {
    // The recognizer that is already there wins, and the newcomer is dropped without being
    // enabled.
    if (!getGestureRecognizer(recognizer->getType())) {
        recognizer->enable();
        _recognizers.push_back(recognizer);
    }
}

/// The order matters: a recognizer that is cancelled by an earlier one sees the same event afresh.
void GestureRecognizerManager::addStandardRecognizers(float ppi) {
    // Needs a shared pointer that already owns the manager, so this cannot move into the
    // constructor: shared_from_this would throw there.
    const auto self = shared_from_this();
    const auto tap = [&](TapType kind, bool reportAtOnce) {
        return std::make_shared<TapGestureRecognizer>(self, kind, ppi, reportAtOnce);
    };
    addRecognizer(std::make_shared<PanGestureRecognizer>(self, ppi, 1));
    addRecognizer(std::make_shared<ExclusiveRotateZoomTiltRecognizer>(self, ppi));
    addRecognizer(std::make_shared<TapAndPanGestureRecognizer>(self, ppi));
    addRecognizer(tap(TapType::OneFingerDoubleTap, true));
    addRecognizer(tap(TapType::TwoFingerSingleTap, true));
    addRecognizer(tap(TapType::OneFingerSingleTap, false));
    addRecognizer(std::make_shared<LongTapGestureRecognizer>(self, TapType::LongTap, ppi));
    addRecognizer(std::make_shared<LongTapAndDragGestureRecognizer>(self, ppi));
}

void GestureRecognizerManager::removeRecognizer(GestureType type) {
    // Compares the type as given, without recognizerTypeOf: RotateZoomTilt removes the two-finger
    // recognizer, while Zoom does not match it.
    std::erase_if(_recognizers,
                  [type](const auto& recognizer) { return recognizer->getType() == type; });
}

std::shared_ptr<IGestureRecognizer> GestureRecognizerManager::getGestureRecognizer(
    GestureType type) const {
    // The projection calls getType through the stored pointer, so the list must not hold a null.
    const auto found =
        std::ranges::find(_recognizers, recognizerTypeOf(type), &IGestureRecognizer::getType);
    return found != _recognizers.end() ? *found : nullptr;
}

void GestureRecognizerManager::enable(GestureType type) {
    if (const auto recognizer = getGestureRecognizer(type)) {
        recognizer->enable();
    }
}

void GestureRecognizerManager::disable(GestureType type) {
    if (const auto recognizer = getGestureRecognizer(type)) {
        recognizer->disable();
    }
}

bool GestureRecognizerManager::isEnabled(GestureType type) const {
    const auto recognizer = getGestureRecognizer(type);
    return recognizer && recognizer->isEnabled();
}

void GestureRecognizerManager::cancelGesture(GestureType, GestureType type) {
    if (const auto recognizer = getGestureRecognizer(type)) {
        recognizer->cancel();
    }
}

void GestureRecognizerManager::setSkipGestureTime(GestureType type, double milliseconds) {
    if (const auto recognizer = getGestureRecognizer(type)) {
        // Counts from the last touch event, not from now. If that came at 1000, a skip of 300
        // lasts until 1300, and an event at exactly 1300 can be recognized again.
        recognizer->setSkipGestureTime(_currentTime + milliseconds);
    }
}

// A visit may end up in the host, which can add recognizers or clear the list. An index survives
// that where an iterator would not, and the local shared pointer keeps the recognizer alive while
// its own method is still running.
template <class Visit>
void GestureRecognizerManager::_whileUndisturbed(Visit visit) {
    const std::uint32_t resetCount = _resetCount;
    for (std::size_t i = 0; i < _recognizers.size() && _resetCount == resetCount; ++i) {
        const auto recognizer = _recognizers[i];
        if (!visit(*recognizer)) {
            return;
        }
    }
}

void GestureRecognizerManager::onTouchEvent(TouchEventPhase phase, TouchId id,
                                            const TouchPoints& points) {
    const auto keepAlive = shared_from_this();
    // After this reset a move is dropped, since no finger is tracked any more, while a finger
    // coming down is taken as the first. Others that are still on the glass stay hidden until they
    // come down anew.
    if (_hasMissedLift(phase, id, points)) {
        resetAll();
    }
    if (!_touchEventManager || !_trackFinger(phase, id, points)) {
        return;
    }
    TouchPoints tracked = points;
    // The lifted finger has already left _fingers but stays in the points, so that recognizers can
    // see where it lifted. When one of two fingers lifts, the event thus has two points and a
    // touch count of 1.
    std::erase_if(tracked, [&](const auto& entry) {
        return !_fingers.contains(entry.first) && !(isLift(phase) && entry.first == id);
    });
    const TouchEvent event{phase, id, tracked, getCurrentTouchCount()};

    _currentTime =
        std::chrono::duration<double, std::milli>(Clock::SteadyNow() - _createdAt).count();
    // Taken after the reset above, which must not keep this event from being published. A reset
    // from inside a recognizer does: the published count is then already 0, or the touch event
    // manager is gone.
    const std::uint32_t resetCount = _resetCount;
    _offer(event);
    if (_resetCount == resetCount) {
        _publishTouches(event);
    }
}

/// An earlier listener may have consumed a lift, or the platform may have lost it.
bool GestureRecognizerManager::_hasMissedLift(TouchEventPhase phase, TouchId id,
                                              const TouchPoints& points) const {
    // A lift must still list its finger in the points; without it, the lift itself would look like
    // a missed one and reset everything.
    const bool cameDownAgain = phase == TouchEventPhase::Began && _fingers.contains(id);
    return cameDownAgain ||
           std::ranges::any_of(_fingers, [&](TouchId finger) { return !points.contains(finger); });
}

bool GestureRecognizerManager::_trackFinger(TouchEventPhase phase, TouchId id,
                                            const TouchPoints& points) {
    switch (phase) {
        case TouchEventPhase::Began:
            // A finger without a point is not tracked, as the next check for missed lifts would
            // find it absent and reset.
            return points.contains(id) && _fingers.insert(id).second;
        case TouchEventPhase::Moved:
            // The id is not checked: a move passes as long as some finger is tracked.
            return !_fingers.empty();
        case TouchEventPhase::Ended:
        case TouchEventPhase::Cancelled:
            return _fingers.erase(id) > 0;
        default:
            return false;
    }
}

void GestureRecognizerManager::_offer(const TouchEvent& event) {
    _whileUndisturbed([&](IGestureRecognizer& recognizer) {
        recognizer.setTime(_currentTime);
        recognizer.update(event);
        // Stops as soon as a recognizer asks for a fresh start. All are then reset and offered the
        // same event again, including those that have already seen it.
        return !_resetAllOnce;
    });
    if (!_resetAllOnce) {
        return;
    }
    for (const auto& recognizer : _recognizers) {
        recognizer->reset();
    }
    _whileUndisturbed([&](IGestureRecognizer& recognizer) {
        recognizer.update(event);
        return true;
    });
    // Cleared after the second pass, so a request made during that pass does not lead to a third.
    _resetAllOnce = false;
}

void GestureRecognizerManager::_publishTouches(const TouchEvent& event) {
    TouchEventManager& board = *_touchEventManager;
    const WriteLock lock(board);
    // Reads the count of the event before, so this must come ahead of setTouchPointCount;
    // afterwards the count would no longer be 0 and no first touch would start.
    if (event.phase == TouchEventPhase::Began && board.getEventInfo().touchPointCount == 0) {
        board.startFirstTouch(event.id);
    } else if (isLift(event.phase)) {
        board.endFirstTouch(event.id, event.getPoint());
    }
    board.setTouchPointCount(event.touchCount);
    if (event.phase != TouchEventPhase::Moved) {
        // When the last finger lifts, the count is 0 and there is no centre, so the previous one
        // stays in place.
        if (const auto center = centerOf(event.points, event.touchCount)) {
            board.setTouchCenterPosLocked(*center);
        }
    }
    // Still under the lock, which is released when the function returns.
    board.finishWrite();
}

void GestureRecognizerManager::updateTimer() {
    // A recognizer's timer can reach the host too, and the host may let go of the last reference
    // to this manager.
    const auto keepAlive = shared_from_this();
    _whileUndisturbed([](IGestureRecognizer& recognizer) {
        recognizer.updateTimer();
        return true;
    });
}

void GestureRecognizerManager::resetAll() {
    // Ends a pass that is in progress further up the stack. Clearing _resetAllOnce with it keeps
    // _offer from replaying the event that was just abandoned.
    ++_resetCount;
    _resetAllOnce = false;
    _fingers.clear();
    for (const auto& recognizer : _recognizers) {
        recognizer->reset();
        // The drag after a long tap keeps its state until the lift, which will now never come.
        recognizer->setState(RecognizerState::Possible);
    }
    // Null once releaseInstance has run; resetting is still allowed then.
    if (_touchEventManager) {
        const WriteLock lock(*_touchEventManager);
        _touchEventManager->setTouchPointCount(0);
    }
}

void GestureRecognizerManager::releaseInstance() {
    // Tells an onTouchEvent in progress not to publish, which would dereference the pointer that
    // is dropped below.
    ++_resetCount;
    _recognizers.clear();
    _touchEventManager.reset();
}

}  // namespace orvex::app::input::touch
