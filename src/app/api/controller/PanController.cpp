#include "app/api/controller/PanController.h"

#include <algorithm>
#include <utility>

#include "app/api/animation/ConstraintorFunc.h"
#include "app/api/animation/NodeConstraintor.h"
#include "app/api/controller/CameraOrientation.h"
#include "math/intersection/Ray.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api::controller {

namespace {

/// A reading counts as at least a frame long.
constexpr double kShortestStep = 16.0;

/// The speed above which a release is a fling, for each pixel in a millimetre.
constexpr double kFlingThreshold = 0.095 * 0.0625;

/// A fling at a steady speed coasts for so many milliseconds; one that was speeding up, longer.
constexpr double kSteadyCoast = 450.0;
constexpr double kCoastPerAcceleration = 2000.0;
constexpr double kShortestCoast = 250.0;
constexpr double kLongestCoast = 700.0;

/// The share of the camera's last speed with which the coast begins.
constexpr double kCoastSpeedShare = 0.75;

/// The sine of 5 degrees. No ground is drawn closer to the horizon.
constexpr double kLeastDescent = 0.0872;

/// A drag may leave a tilted view at the top and reach the horizon, where the ground has no end,
/// and then the sky, whose rays meet the ground behind the camera.
bool IsOverGround(const view::IRenderView& view, const math::Vector2d& point) {
    math::Rayd ray;
    view.unproject(&ray, point);
    return ray.direction.z < -kLeastDescent;
}

}  // namespace

SmoothPanCameraController::SmoothPanCameraController(IAppEngine* engine,
                                                     view::IRenderView* renderView,
                                                     GestureType gestureType)
    : SmoothNodeControllerBase(engine, renderView, gestureType, "SmoothPanCameraController") {}

void SmoothPanCameraController::_doInitialize() {
    SmoothNodeControllerBase::_doInitialize();
    _key->enableRotate(false);
    _animator.addConstraintor(
        std::make_shared<animation::CameraPositionConstraintor>(_engine, _renderView));
}

void SmoothPanCameraController::_initCenterPosition() {
    _setCenterPoint(ToScreenPoint(_getEventInfo().panStart));
    _currentPoint = _centerPoint;
    _speed = 0.0;
    _previousSpeed = 0.0;
    _doUpdate();
}

void SmoothPanCameraController::_doUpdate() {
    const input::touch::EventInfo& info = _getEventInfo();
    const math::Vector2d point = _centerPoint + ToScreenPoint(info.panDelta);
    const bool isNew = point != _currentPoint && IsOverGround(*_renderView, point);
    _noteReading(isNew);
    if (!isNew) {
        _finishGlide();
        return;
    }
    const math::Vector3d destination = _getDestination(point);
    _glideHalfWay();
    _startAnimation(destination, _camera->getAbsoluteOrientation());

    const double pixels = point.distance(std::exchange(_currentPoint, point));
    _stepMilliseconds = std::max(info.getPanDeltaTime(), kShortestStep);
    _velocity = (destination - _camera->getAbsolutePosition()) / _stepMilliseconds;
    _previousSpeed = std::exchange(_speed, pixels / (_pixelsPerMillimetre * _stepMilliseconds));
}

bool SmoothPanCameraController::_doStartAccelation() {
    if (_hasComeToRest() ||
        std::max(_speed, _previousSpeed) <= _pixelsPerMillimetre * kFlingThreshold) {
        return false;
    }
    const double acceleration = (_speed - _previousSpeed) / _stepMilliseconds;
    const double duration = kSteadyCoast + acceleration * kCoastPerAcceleration;
    _setInertia(kCoastSpeedShare, std::clamp(duration, kShortestCoast, kLongestCoast),
                InterpolationMethod::CubicOut);
    return true;
}

void SmoothPanCameraController::_doUpdateAccelation(const InertiaStep& step) {
    _camera->setPosition(_camera->getAbsolutePosition() +
                         _velocity * (step.value * step.milliseconds));
    animation::ConstraintorFunc::ConstraintCameraPosition(_renderView, _camera);
    _updateTransform();
}

math::Vector3d SmoothPanCameraController::_getDestination(const math::Vector2d& point) const {
    return CorrectPositionFromBasePositionWithZUpPlane(_renderView, _camera, _basePosition, point);
}

}  // namespace orvex::app::api::controller
