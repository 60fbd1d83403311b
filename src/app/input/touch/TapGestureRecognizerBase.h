#pragma once

#include <map>
#include <optional>

#include "app/input/touch/GestureRecognizerBase.h"
#include "app/input/touch/TouchEventManager.h"

namespace orvex::app::input::touch {

/// Keeps the places that have been tapped, and where each finger came down.
class TapGestureRecognizerBase : public GestureRecognizerBase {
public:
    void reset() override;

protected:
    struct TapStatus {
        int used = 0;      ///< Places tapped.
        int complete = 0;  ///< Those of them that have had all their taps.
    };

    /// Taps within `toleranceMm` of each other are at one place, and a finger may wander that far.
    TapGestureRecognizerBase(const std::shared_ptr<GestureRecognizerManager>& manager, float ppi,
                             const Description& description, double toleranceMm);

    void _clearTapPointList() { _tapRecords = {}; }

    /// Counts a tap at its place. An eleventh place is not recorded.
    void _addToTapPointList(TouchId id, const math::Vector2f& position);

    /// The index of the recorded place that `position` belongs to.
    std::optional<std::size_t> _comparePointWithPrevTapPoints(const math::Vector2f& position) const;
    TapStatus _getTapStatus() const;

    /// Whether each of the required fingers has tapped its own place often enough.
    bool _areTapsComplete() const;
    bool _hasAnyFingerWandered(const TouchPoints& points) const;

    /// The cancel timer measures how long a finger stays down.
    void _startCancelTimer();
    void _stopCancelTimer() { _cancelTimerRunning = false; }
    bool _isHeldTooLong() const;

    const float _tapTolerance;
    std::map<TouchId, math::Vector2f> _startPositions;
    TapPoints _tapRecords;
    int _tapCount = 0;

private:
    base::toolkit::MillisecondTimer _cancelTimer;
    bool _cancelTimerRunning = false;
};

}  // namespace orvex::app::input::touch
