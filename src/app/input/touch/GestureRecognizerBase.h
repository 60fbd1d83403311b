#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input/touch/IGestureRecognizer.h"
#include "base/object/ObjectBase.h"
#include "base/toolkit/Timer.h"

namespace orvex::app::input::touch {

class GestureRecognizerManager;
class TouchEventManager;

/// The mean position of the first `limit` fingers that are down, if any is.
std::optional<math::Vector2f> centerOf(const TouchPoints& points, int limit);

/// What every recognizer keeps. Thresholds are lengths on the glass, so that a gesture feels the
/// same on every screen.
class GestureRecognizerBase : public base::object::ObjectBase<IGestureRecognizer> {
public:
    std::string toString() const override { return _name; }

    /// Enabled and not being skipped; subclasses add their own conditions.
    bool canRecognize() override { return _enabled && _skipGestureUntil <= _currentTime; }
    int getRequiredTouchCount() const override { return _requiredTouchCount; }
    int getRequiredTapcount() const override { return _requiredTapCount; }
    RecognizerState getState() const override { return _state; }
    GestureType getType() const override { return _type; }
    void setState(RecognizerState state) override;
    void setType(GestureType type) override { _type = type; }
    void updateTimer() override {}
    void setTime(double time) override { _currentTime = time; }
    void cancel() override;
    void setSkipGestureTime(double until) override { _skipGestureUntil = until; }
    void enable() override { _enabled = true; }
    void disable() override;
    bool isEnabled() const override { return _enabled; }
    bool isRecognizing() const override { return _state == RecognizerState::Started; }

    /// Milliseconds from the start of the gesture to the current event.
    double getRecognitionTime() const { return _currentTime - _recognitionStartTime; }

protected:
    /// A finger that stays down for longer is held, not tapping.
    static constexpr std::int64_t kHoldMilliseconds = 500;

    /// How long a tap waits for the next that would make it part of another gesture.
    static constexpr std::int64_t kNextTapMilliseconds = 450;

    struct Description {
        const char* name;
        GestureType type;
        int touchCount;
        int tapCount;
    };

    GestureRecognizerBase(const std::shared_ptr<GestureRecognizerManager>& manager, float ppi,
                          const Description& description);

    float _toPixels(double millimetres) const;
    bool _isUnderWay() const;
    bool _isAnyProcessing(std::initializer_list<GestureType> types) const;

    /// Notes that a gesture starts with the current event.
    void _startRecognition() { _recognitionStartTime = _currentTime; }

    void _startTimer();
    void _stopTimer() { _timerRunning = false; }

    /// Whether the timer runs, and shows more than so many whole milliseconds.
    bool _hasTimerPassed(std::int64_t milliseconds) const;

    /// Cancels the gestures that `_exclusiveGestures` lists for `phase`.
    void _requestCancelExclusiveGestures(TouchEventPhase phase);

    std::weak_ptr<GestureRecognizerManager> _manager;
    const std::shared_ptr<TouchEventManager> _touchEventManager;
    const int _requiredTouchCount;
    const int _requiredTapCount;
    const double _pixelsPerMm;

    /// The gestures that give way when this one is recognized, by the phase in which it is.
    std::map<TouchEventPhase, std::vector<GestureType>> _exclusiveGestures;

    RecognizerState _state = RecognizerState::Possible;
    double _currentTime = 0.0;
    bool _timerRunning = false;

private:
    std::string _name;
    GestureType _type;
    bool _enabled = false;
    base::toolkit::MillisecondTimer _timer;
    double _recognitionStartTime = 0.0;
    double _skipGestureUntil = 0.0;
};

}  // namespace orvex::app::input::touch
