#pragma once

#include "app/api/controller/SmoothNodeControllerBase.h"

namespace orvex::app::api::controller {

/// Drags the map with one finger, so that the ground first touched stays under it. A fling coasts.
class SmoothPanCameraController final : public SmoothNodeControllerBase {
public:
    SmoothPanCameraController(IAppEngine* engine, view::IRenderView* renderView,
                              GestureType gestureType);

private:
    void _doInitialize() override;
    void _initCenterPosition() override;
    void _doUpdate() override;
    bool _doStartAccelation() override;
    void _doUpdateAccelation(const InertiaStep& step) override;

    /// The camera position that brings the ground first touched under `point`.
    math::Vector3d _getDestination(const math::Vector2d& point) const;

    // These describe the last reading in which the finger moved.

    math::Vector2d _currentPoint;
    math::Vector3d _velocity;  ///< Of the camera, in world units for each millisecond.
    double _stepMilliseconds = 1.0;
    double _speed = 0.0;  ///< Of the finger, in millimetres for each millisecond.
    double _previousSpeed = 0.0;
};

}  // namespace orvex::app::api::controller
