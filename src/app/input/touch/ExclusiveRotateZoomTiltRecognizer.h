#pragma once

#include <optional>

#include "app/input/touch/GestureRecognizerBase.h"

namespace orvex::app::input::touch {

/// Decides, once per gesture, whether two fingers turn, pinch or move up and down together, and
/// then reports only that, as `Rotate`, `Zoom` or `Tilt`.
///
/// Each of the three movements is measured in its own threshold, and the winner must lead both
/// others clearly. When the gesture ends, pans are held back for a moment, so that the finger that
/// lifts last does not throw the map.
class ExclusiveRotateZoomTiltRecognizer final : public GestureRecognizerBase {
public:
    ExclusiveRotateZoomTiltRecognizer(const std::shared_ptr<GestureRecognizerManager>& manager,
                                      float ppi);

    /// Not during a pan.
    bool canRecognize() override;

    /// Publishes the state under the chosen gesture; under all three while there is none.
    void setState(RecognizerState state) override;
    void cancel() override;
    void reset() override;
    void update(const TouchEvent& event) override;
    void updateTimer() override;

private:
    /// In ascending order of id.
    struct Fingers {
        math::Vector2f getCenter() const { return (first + second) * 0.5f; }
        math::Vector2f getSpan() const { return first - second; }

        math::Vector2f first;
        math::Vector2f second;
    };

    /// How far each movement has gone; 1 is its threshold.
    struct Factors {
        double rotate = 0.0;
        double zoom = 0.0;
        double tilt = 0.0;
    };

    void _restart(const TouchPoints& points);
    void _onMoved(const TouchEvent& event);

    /// A finger has come down that is not the second.
    void _onOtherTouch();
    void _onGestureEnded();
    void _endPanDelay();

    /// Resets the recognizer and returns false unless exactly two fingers are down.
    bool _updateTouchPoints(const TouchPoints& points);
    void _initGestureInfo();

    /// The thresholds for starting: in radians, and the other two in pixels.
    double _getRotateThreshold(double fingerDistance) const;
    double _getZoomThreshold() const;
    double _getTiltThreshold() const;

    double _getRotateFactor(double threshold) const;
    double _getZoomFactor(double threshold) const;
    double _getTiltFactor(double threshold) const;
    void _updateFactors(RecognizerState target);

    /// Whether there is something to report. For `Started`, this also chooses the gesture.
    bool _evaluateRules(RecognizerState target);
    void _doGestureRecognized();

    /// The steps since the previous event.
    float _getRotateAngle() const;
    float _getTiltAngle() const;

    std::optional<GestureType> _chosen;
    Factors _factors;
    float _rotation = 0.0f;
    float _tilt = 0.0f;

    /// At the start, at the last report, at the previous event, and now.
    Fingers _initial;
    Fingers _reported;
    Fingers _previous;
    Fingers _current;
};

}  // namespace orvex::app::input::touch
