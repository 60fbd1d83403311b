#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "app/input/touch/IGestureRecognizer.h"

namespace orvex::app::input::touch {

class TouchEventManager;

/// What a pan leaves behind when it ends.
struct GestureInfo {
    double time = 0.0;      ///< In the manager's milliseconds.
    double distance = 0.0;  ///< Pixels travelled.
};

/// Runs the recognizers of one view side by side over its touches, and lets each cancel the others.
/// Held by shared pointer. Frame thread only.
///
/// `Rotate`, `Zoom` and `Tilt` all name the one two-finger recognizer, except in
/// `removeRecognizer`. Operations on a gesture that has no recognizer do nothing.
class GestureRecognizerManager : public std::enable_shared_from_this<GestureRecognizerManager> {
public:
    explicit GestureRecognizerManager(std::shared_ptr<TouchEventManager> touchEventManager);

    /// Enables and appends `recognizer`, unless there is one of its type. Events reach the
    /// recognizers in the order of adding.
    void addRecognizer(const std::shared_ptr<IGestureRecognizer>& recognizer);

    /// Adds the eight recognizers that every view has, for a screen of so many pixels per inch.
    void addStandardRecognizers(float ppi);
    void removeRecognizer(GestureType type);
    std::shared_ptr<IGestureRecognizer> getGestureRecognizer(GestureType type) const;

    void enable(GestureType type);
    void disable(GestureType type);
    bool isEnabled(GestureType type) const;
    void cancelGesture(GestureType requester, GestureType type);

    /// Keeps a gesture from being recognized for so long after the last touch event.
    void setSkipGestureTime(GestureType type, double milliseconds);

    /// Only fingers that were seen to come down count; the others are hidden from the recognizers.
    void onTouchEvent(TouchEventPhase phase, TouchId id, const TouchPoints& points);

    /// To be called at the start of every frame.
    void updateTimer();

    /// Abandons every gesture and forgets the fingers that are down.
    void resetAll();

    /// Drops the recognizers and the touch event manager.
    void releaseInstance();

    /// Set during an event, it has all recognizers start from scratch with that event.
    void setResetAllOnce(bool reset) { _resetAllOnce = reset; }

    /// While this is set, moves do not pan.
    bool isPanDelayed() const { return _panDelay; }
    void setPanDelay() { _panDelay = true; }
    void clearPanDelay() { _panDelay = false; }

    std::int16_t getCurrentTouchCount() const { return static_cast<std::int16_t>(_fingers.size()); }
    const std::shared_ptr<TouchEventManager>& getTouchEventManager() const {
        return _touchEventManager;
    }
    void setGestureInfo(const GestureInfo& info) { _gestureInfo = info; }
    const GestureInfo& getGestureInfo() const { return _gestureInfo; }

private:
    bool _hasMissedLift(TouchEventPhase phase, TouchId id, const TouchPoints& points) const;

    /// Returns whether the event concerns the recognizers.
    bool _trackFinger(TouchEventPhase phase, TouchId id, const TouchPoints& points);
    void _offer(const TouchEvent& event);
    void _publishTouches(const TouchEvent& event);

    /// Visits the recognizers in order while `visit` returns true, and no reset intervenes.
    template <class Visit>
    void _whileUndisturbed(Visit visit);

    std::shared_ptr<TouchEventManager> _touchEventManager;
    std::vector<std::shared_ptr<IGestureRecognizer>> _recognizers;
    std::set<TouchId> _fingers;

    const std::chrono::steady_clock::time_point _createdAt;
    double _currentTime = 0.0;
    GestureInfo _gestureInfo;
    bool _panDelay = false;
    bool _resetAllOnce = false;

    /// A tap reaches the host from inside a recognizer, and the host may reset or release all this.
    /// Whatever is in progress then sees the count change, and ends.
    std::uint32_t _resetCount = 0;
};

}  // namespace orvex::app::input::touch
