/*
 * Turns the readings of two-finger gestures into turns, zooms and tilts of the camera, and decides
 * at the end whether the motion coasts. `_initCenterPosition` clears what is left of the last
 * gesture before it takes the first reading, because `_doUpdate` works with differences from the
 * previous one. `_doStartAccelation` compares the last steps with a threshold and gives
 * `_setInertia` a start value and a duration; the falling value comes back through
 * `_doUpdateAccelation`. The turning controllers share `_turnBy`, which relies on a pivot set
 * beforehand.
 */
#include "app/api/controller/RotationControllers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/controller/CameraOrientation.h"
#include "scene/node/camera/ICamera.h"

namespace orvex::app::api::controller {

using input::touch::EventInfo;

namespace {

// Angles are in radians and times in milliseconds. A gesture coasts if its end was a larger step
// than `kFlingStep`.

namespace rotation {

constexpr double kFlingStep = 0.04;
constexpr double kPreviousStepWeight = 0.008;
constexpr double kTopSpeed = 0.02;
constexpr double kSteadyCoast = 300.0;
// Milliseconds for each radian by which the last step was larger than the one before.
constexpr double kCoastPerStepGrowth = 50.0;
constexpr double kShortestCoast = 200.0;
constexpr double kLongestCoast = 400.0;

}  // namespace rotation

namespace rotate_zoom {

/// The share of the camera's distance for each view diagonal of finger travel, and its limit.
constexpr double kZoomSensitivity = 4.0;
constexpr double kLargestZoomStep = 0.25;

constexpr double kFlingStep = 0.05;
constexpr double kCoastSpeedShare = 0.75;
constexpr double kLeastSpeedRatio = 0.01;
constexpr double kCoastPerHalfTurn = 200.0;
constexpr double kShortestCoast = 300.0;
constexpr double kLongestCoast = 1500.0;

}  // namespace rotate_zoom

namespace tilt {

constexpr double kPitchPerUnit = 0.5;
constexpr double kFlingStep = 0.001;
constexpr double kLeastSpeedRatio = 0.2;
constexpr double kCoastPerQuarterTurn = 200.0;
constexpr double kShortestCoast = 200.0;
constexpr double kLongestCoast = 500.0;

}  // namespace tilt

}  // namespace

void RotationControllerBase::Turn::read(const EventInfo& info) {
    // The gesture's rotation is a running total, so a step is the difference from the stored
    // angle: 0.10 and then 0.16 give 0.06. Reading an unchanged total gives a step of 0 and moves
    // the last step to `previousStep`.
    previousStep = std::exchange(step, info.rotation - angle);
    angle = info.rotation;
    path += std::abs(step);
    stepDuration = AtLeastOneMillisecond(info.getRotateDeltaTime());
    duration = AtLeastOneMillisecond(info.getRotateDeltaSumTime());
}

double RotationControllerBase::Turn::getLargestStep() const {
    // Two steps count, so a fling whose last reading was small can still pass the threshold.
    return std::max(std::abs(step), std::abs(previousStep));
}

void RotationControllerBase::_doInitialize() {
    SmoothNodeControllerBase::_doInitialize();
    _pivotConstraintor =
        std::make_shared<animation::RotatedCameraPositionConstraintor>(_engine, _renderView);
}

void RotationControllerBase::_setCenterPoint(const math::Vector2d& point) {
    SmoothNodeControllerBase::_setCenterPoint(point);
    // The constraintor keeps its own pivot, on the ground and on the screen. Both must follow each
    // change, or `_turnBy` would hold the camera to the old one.
    _pivotConstraintor->setBasePosition(_basePosition);
    _pivotConstraintor->setScreenBasePoint({_centerPoint, 0.0});
}

void RotationControllerBase::_turnBy(double angle) {
    // Only the angle changes here; the constraintor then adjusts the camera for the pivot. An
    // angle of 0 is useful after the camera was moved, to apply both again.
    _cameraAngle.roll += angle;
    _applyCameraAngle();
    _pivotConstraintor->constraint(_camera);
    _updateTransform();
}

SmoothRotationCameraController::SmoothRotationCameraController(IAppEngine* engine,
                                                               view::IRenderView* renderView,
                                                               GestureType gestureType)
    : RotationControllerBase(engine, renderView, gestureType, "SmoothRotationCameraController") {}

void SmoothRotationCameraController::_initCenterPosition() {
    _turn = {};
    _carry = 0.0;
    _doUpdate();
}

void SmoothRotationCameraController::_doUpdate() {
    const EventInfo& info = _getEventInfo();
    _setCenterPoint(ToScreenPoint(info.rotationStartCenter));
    _noteReading(info.rotation != _turn.angle);
    double halfStep = 0.0;
    // The first update after `enable` is read even if the angle is still 0, so that the durations
    // are taken from the gesture.
    if (std::exchange(_firstUpdatePending, false) || info.rotation != _turn.angle) {
        _turn.read(info);
        halfStep = _turn.step / 2;
    }
    // Each step is spread over two frames. A step of 0.06 turns 0.03 now and leaves 0.03; if the
    // next frame has no new reading, it turns that 0.03 and leaves 0.
    _turnBy(halfStep + std::exchange(_carry, halfStep));
}

bool SmoothRotationCameraController::_doStartAccelation() {
    const double speed =
        (_turn.step + _turn.previousStep * rotation::kPreviousStepWeight) / _turn.stepDuration;
    if (_hasComeToRest() || _turn.getLargestStep() <= rotation::kFlingStep || speed == 0.0) {
        return false;
    }
    // Magnitudes make the growth the same for both directions. Steps of 0.05 and then 0.06 in 16
    // ms give a speed of about 0.0038 and a coast of 300 + 0.01 * 50 = 300.5 ms.
    const double growth = std::abs(_turn.step) - std::abs(_turn.previousStep);
    const double duration = rotation::kSteadyCoast + growth * rotation::kCoastPerStepGrowth;
    _setInertia(std::clamp(speed, -rotation::kTopSpeed, rotation::kTopSpeed),
                std::clamp(duration, rotation::kShortestCoast, rotation::kLongestCoast),
                InterpolationMethod::Linear);
    return true;
}

void SmoothRotationCameraController::_doUpdateAccelation(const InertiaStep& step) {
    _setCenterPoint(_centerPoint);
    _turnBy(step.value * step.milliseconds);
}

SmoothRotateZoomCameraController::SmoothRotateZoomCameraController(IAppEngine* engine,
                                                                   view::IRenderView* renderView,
                                                                   GestureType gestureType)
    : RotationControllerBase(engine, renderView, gestureType, "SmoothRotateZoomCameraController") {}

void SmoothRotateZoomCameraController::_doInitialize() {
    RotationControllerBase::_doInitialize();
    _animator.addConstraintor(_pivotConstraintor);  // Which also applies the map's limits.
    _key->setInterpolationMethod(animation::InterpolationType::All, InterpolationMethod::CubicOut);
}

void SmoothRotateZoomCameraController::_initCenterPosition() {
    const EventInfo& info = _getEventInfo();
    _setCenterPoint(ToScreenPoint(info.rotationStartCenter));
    _turn = {};
    // Starting from the gesture's own distance keeps the first difference from being measured from
    // 0.
    _lastDistance = info.zoomStartDistance;
    _doUpdate();
}

void SmoothRotateZoomCameraController::_doUpdate() {
    const EventInfo& info = _getEventInfo();
    const bool turned = std::exchange(_firstUpdatePending, false) || info.rotation != _turn.angle;
    // Positive when the fingers come together, which moves the camera away from the pivot. With a
    // diagonal of 2000, closing by 50 gives 4 * 50 / 2000 = 0.1 of the distance; from 125 on, the
    // limit of 0.25 holds.
    const double closing = _lastDistance - info.zoomDistance;
    _lastDistance = info.zoomDistance;
    if (turned && closing != 0.0) {
        _glideHalfWay();
    } else {
        _finishGlide();
    }

    // Read in every frame, changed or not, so a frame without rotation leaves a step of 0 and a
    // release after it does not coast.
    _turn.read(info);
    _cameraAngle.roll += _turn.step;
    const double ratio = std::clamp(rotate_zoom::kZoomSensitivity * closing / _getViewDiagonal(),
                                    -rotate_zoom::kLargestZoomStep, rotate_zoom::kLargestZoomStep);
    _target = _doZoom(_getZoomDistance() * ratio, _getZoomDirection());
    _startAnimation(_target, GetQuaternionRollPitch(_cameraAngle));
}

bool SmoothRotateZoomCameraController::_doStartAccelation() {
    _updateCameraAngle();
    const double lastSpeed = _turn.step / _turn.stepDuration;
    // The test for 0 also protects the division by `lastSpeed` below.
    if (_turn.getLargestStep() <= rotate_zoom::kFlingStep || lastSpeed == 0.0) {
        return false;
    }
    // The coast replaces the glide, so the camera goes straight to the glide's target. The turn by
    // 0 then applies the angle and the pivot to that position.
    _camera->setPosition(_target);
    _turnBy(0.0);

    const double meanSpeed = _turn.path / _turn.duration;
    const double duration = std::max(meanSpeed / lastSpeed, rotate_zoom::kLeastSpeedRatio) *
                            _turn.path / math::PI * rotate_zoom::kCoastPerHalfTurn;
    // A last speed of 0.004 begins the coast at 0.003. Falling evenly to 0 over 400 ms, it adds
    // about 0.6 radians.
    _setInertia(lastSpeed * rotate_zoom::kCoastSpeedShare,
                std::clamp(duration, rotate_zoom::kShortestCoast, rotate_zoom::kLongestCoast),
                InterpolationMethod::Linear);
    return true;
}

void SmoothRotateZoomCameraController::_doUpdateAccelation(const InertiaStep& step) {
    _turnBy(step.value * step.milliseconds);
}

TiltCameraController::TiltCameraController(IAppEngine* engine, view::IRenderView* renderView,
                                           GestureType gestureType)
    : NodeControllerBase(engine, renderView, gestureType, "TiltCameraController") {}

void TiltCameraController::_initCenterPosition() {
    _lastTilt = 0.0;
    _lastStep = 0.0;
    _doUpdate();
}

void TiltCameraController::_doUpdate() {
    const double value = _getEventInfo().tilt;
    const double step = value - std::exchange(_lastTilt, value);
    // The mean of this step and the last one: a single step of 0.2 tilts by 0.1 in this frame and
    // 0.1 in the next.
    _doTilt((step + std::exchange(_lastStep, step)) / 2);
}

bool TiltCameraController::_doStartAccelation() {
    if (std::abs(_lastStep) <= tilt::kFlingStep) {
        return false;
    }
    const double meanSpeed =
        _lastTilt / AtLeastOneMillisecond(static_cast<double>(_timer.getElapsedTime()));
    const double lastSpeed =
        _lastStep / AtLeastOneMillisecond(_engine->getElapsedTimeForCurrentFrame());
    // Both speeds are signed, so a gesture that ended against its overall direction has a negative
    // ratio and gets the least one, 0.2. A tilt of a quarter turn whose mean speed was twice the
    // last gives 2 * 1 * 200 = 400 ms. The threshold above keeps `lastSpeed` from being 0.
    const double duration = std::max(meanSpeed / lastSpeed, tilt::kLeastSpeedRatio) *
                            std::abs(_lastTilt / math::PI_OVER_2) * tilt::kCoastPerQuarterTurn;
    // The value is a step for each frame and not a speed; `_doTilt` gets it without the frame's
    // milliseconds.
    _setInertia(_lastStep, std::clamp(duration, tilt::kShortestCoast, tilt::kLongestCoast),
                InterpolationMethod::Linear);
    return true;
}

void TiltCameraController::_doTilt(double amount) {
    _setPivot(_getViewCenter());
    _cameraAngle.pitch += amount * tilt::kPitchPerUnit;
    // The constrained angle is stored, not just applied, so the next step starts from it.
    _cameraAngle = animation::ConstraintorFunc::ConstraintTilt(_engine, _renderView, _cameraAngle);
    _applyCameraAngle();
    // Comes last, because changing the angle moves the pivot's ground away from its screen point.
    _correctPosition(_camera->getAbsolutePosition());
}

}  // namespace orvex::app::api::controller
