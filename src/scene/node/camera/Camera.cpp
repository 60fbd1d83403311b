/*
 * Derives what a view needs from the camera's place and lens: view and projection matrices,
 * frustum, ground directions and tilt. Changes of orientation mark a tilt check as pending, and
 * `updateTransform` does the work in one pass, later steps reading the results of earlier ones.
 * The events go out at the end, `TiltChanged` before `TransformUpdated`, so that listeners find
 * all of it current.
 */
#include "scene/node/camera/Camera.h"

#include <cmath>

#include "math/Scalar.h"
#include "math/algebra/Matrix3.h"
#include "scene/node/camera/lense/Lense.h"

namespace orvex::scene::node::camera {

namespace {

/// One degree, less the rounding error of taking the angle back out of the orientation.
constexpr double kTiltThreshold = math::DegToRad - 1e-12;

}  // namespace

Camera::Camera() : _lense(std::make_shared<lense::PerspectiveLense>()) {
    _fireTiltChangedEvent();
}

void Camera::rotate(const math::Quaterniond& rotation) {
    NodeBase::rotate(rotation);
    _tiltCheckPending = true;
}

void Camera::lookAt(const math::Vector3d& eye, const math::Vector3d& target,
                    const math::Vector3d& up) {
    _place(eye, eye - target, up);
    _tiltCheckPending = true;
}

void Camera::setOrientation(const math::Quaterniond& orientation) {
    NodeBase::setOrientation(orientation);
    _tiltCheckPending = true;
}

void Camera::updateTransform() {
    _buildModelTransform();
    _transformXY.setTranslation({_position.xy(), 0.0});
    _viewTransform = _modelTransform.inverseAffineCopy();

    // Must come before the projection is read, or the product below would use the lens's old
    // matrix.
    _lense->buildTransform();
    _viewProjectionTransform = _lense->getProjectionTransform() * _viewTransform;
    _frustum.makeFrustumPlane(_viewProjectionTransform);

    _right = _modelTransform.getAxisX().xy().normalizedCopy();
    _top = _modelTransform.getAxisY().xy().normalizedCopy();

    _fireTiltChangedEvent();
    _dispatchTransformEvent();
}

math::Vector3d Camera::project(const math::Vector3d& point) const {
    return _lense->project(_viewTransform * point);
}

math::Vector3d Camera::unproject(const math::Vector3d& point) const {
    // Only the orientation is applied, so the camera's position must be added to get a world
    // point.
    return _orientation * _lense->unproject(point);
}

void Camera::_fireTiltChangedEvent() {
    // The angles come in the order in which they are applied, so the turn about z is the first.
    const auto [turn, tilt, unused] = _orientation.toMatrix3().toEulerAngleRollPitchYaw();
    _eulerOrientation = {0.0, tilt, turn};
    _tiltWeight = 1.0 - std::cos(tilt);
    _roll = math::Quaternionf(math::EulerAnglef(0.0f, 0.0f, static_cast<float>(turn)));

    // Cleared before the dispatch, so a listener that turns the camera leaves a new check for the
    // next update. During construction none is pending, and only the angles are filled in.
    if (!std::exchange(_tiltCheckPending, false)) {
        return;
    }
    const bool isTilt = std::abs(tilt) >= kTiltThreshold;
    // The new state is stored before the event goes out, so listeners read it from `isTilt`. Going
    // from 0.5 to 2 degrees sends one event, from 2 to 5 none.
    if (isTilt != std::exchange(_isTilt, isTilt)) {
        dispatch(base::event::Event(this, CameraEventType::TiltChanged));
    }
}

}  // namespace orvex::scene::node::camera
