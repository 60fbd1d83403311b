#pragma once

#include "app/input/touch/TapGestureRecognizerBase.h"

namespace orvex::app::input::touch {

/// Recognizes the one-finger zoom: a tap, then a touch at the same place that drags. It publishes
/// the vertical part of the drag as zoom values.
class TapAndPanGestureRecognizer final : public TapGestureRecognizerBase {
public:
    TapAndPanGestureRecognizer(const std::shared_ptr<GestureRecognizerManager>& manager, float ppi);

    /// Not during a long tap or its drag.
    bool canRecognize() override;
    void cancel() override { reset(); }
    void update(const TouchEvent& event) override;
    void updateTimer() override;

private:
    void _doUpdatePossibleState(const TouchEvent& event);
    void _doUpdateStartedState(const TouchEvent& event);
    void _doUpdateChangedState(const TouchEvent& event);

    /// Finished or cancelled, it waits for the last finger to lift.
    void _doUpdateEndState(const TouchEvent& event);

    void _onTouchDown(const TouchEvent& event);
    void _onEarlyMove(const TouchEvent& event);
    void _updateTouchPoints(const TouchPoints& points);
    void _initGestureInfo();
    void _updateGestureInfo();

    const float _beginThreshold;
    const float _moveThreshold;
    math::Vector2f _firstTapPosition;
    math::Vector2f _downPosition;  ///< Of the current touch: the centre of the zoom.
    math::Vector2f _lastPosition;  ///< At the last report.
    math::Vector2f _position;
};

}  // namespace orvex::app::input::touch
