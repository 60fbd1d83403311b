#pragma once

#include "app/input/touch/GestureRecognizerBase.h"

namespace orvex::app::input::touch {

/// Turns the movement of the centre of exactly so many fingers into pan steps.
class PanGestureRecognizer final : public GestureRecognizerBase {
public:
    PanGestureRecognizer(const std::shared_ptr<GestureRecognizerManager>& manager, float ppi,
                         int touchCount);

    /// Not during a one-finger zoom.
    bool canRecognize() override;
    void reset() override;

    /// Only drops the way gone so far: the next move may start a pan again.
    void cancel() override;
    void update(const TouchEvent& event) override;

private:
    void _onFingersChanged(const TouchEvent& event);
    void _onMoved(const TouchEvent& event);
    void _updateTouchPoints(const TouchPoints& points);
    void _initGestureInfo(const TouchPoints& points);
    void _doGestureRecognized(const TouchPoints& points);

    const float _beginThreshold;
    const float _moveThreshold;
    math::Vector2f _center;

    /// The centre at the last report. Small moves add up until they pass a threshold.
    math::Vector2f _previousCenter;
    float _travelled = 0.0f;
};

}  // namespace orvex::app::input::touch
