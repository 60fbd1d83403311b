#pragma once

#include <memory>

#include "app/api/animation/NodeConstraintor.h"
#include "app/api/controller/SmoothNodeControllerBase.h"

namespace orvex::app::api::controller {

/// Turns the map about the point where the two fingers began. The inertia's value is the speed of
/// the turn, in radians for each millisecond.
class RotationControllerBase : public SmoothNodeControllerBase {
public:
    using SmoothNodeControllerBase::SmoothNodeControllerBase;

protected:
    /// The readings of one gesture, in radians and milliseconds.
    struct Turn {
        void read(const input::touch::EventInfo& info);
        double getLargestStep() const;

        double angle = 0.0;
        double step = 0.0;
        double previousStep = 0.0;
        double path = 0.0;  ///< The sum of the steps' magnitudes.
        double stepDuration = 1.0;
        double duration = 1.0;
    };

    void _doInitialize() override;
    void _setCenterPoint(const math::Vector2d& point) override;

    /// Turns the camera about the pivot.
    void _turnBy(double angle);

    Turn _turn;
    std::shared_ptr<animation::RotatedCameraPositionConstraintor> _pivotConstraintor;
};

/// The two-finger rotation.
class SmoothRotationCameraController final : public RotationControllerBase {
public:
    SmoothRotationCameraController(IAppEngine* engine, view::IRenderView* renderView,
                                   GestureType gestureType);

private:
    void _initCenterPosition() override;
    void _doUpdate() override;
    bool _doStartAccelation() override;
    void _doUpdateAccelation(const InertiaStep& step) override;

    double _carry = 0.0;  ///< The half of the last step that is left for the next frame.
};

/// Rotation and pinch at once. Only the rotation coasts.
class SmoothRotateZoomCameraController final : public RotationControllerBase {
public:
    SmoothRotateZoomCameraController(IAppEngine* engine, view::IRenderView* renderView,
                                     GestureType gestureType);

private:
    void _doInitialize() override;
    void _initCenterPosition() override;
    void _doUpdate() override;
    bool _doStartAccelation() override;
    void _doUpdateAccelation(const InertiaStep& step) override;

    double _lastDistance = 0.0;
    math::Vector3d _target;  ///< Where the glide is going.
};

/// Tilts the map about the centre of the view as two fingers move up or down.
class TiltCameraController final : public NodeControllerBase {
public:
    TiltCameraController(IAppEngine* engine, view::IRenderView* renderView,
                         GestureType gestureType);

private:
    void _initCenterPosition() override;
    void _doUpdate() override;
    bool _doStartAccelation() override;
    void _doUpdateAccelation(const InertiaStep& step) override { _doTilt(step.value); }

    void _doTilt(double amount);

    // In the units of the gesture's tilt value.

    double _lastTilt = 0.0;
    double _lastStep = 0.0;  ///< Half of it is left for the next frame.
};

}  // namespace orvex::app::api::controller
