/*
 * Builds the projection matrices and their inverses for the two kinds of lens. `LenseBase`
 * rebuilds only after a setter has marked it dirty, while the orthogonal lens rebuilds at every
 * call because its size follows the camera's height. Projecting and unprojecting multiply by these
 * matrices, which stay the identity until the first build.
 */
#include "scene/node/camera/lense/Lense.h"

#include <cmath>

#include "math/Scalar.h"
#include "scene/node/camera/ICamera.h"

namespace orvex::scene::node::camera::lense {

namespace {

constexpr double kPerspectiveFov = 60.0 * math::DegToRad;
constexpr double kPerspectiveAspectRatio = 1.2;
// The orthogonal projection does not use this angle and `setFov` does nothing there, so `getFov`
// keeps returning it.
constexpr double kOrthogonalFov = 45.0 * math::DegToRad;
constexpr double kOrthogonalAspectRatio = 4.0 / 3.0;

}  // namespace

LenseBase::LenseBase(double fov, double aspectRatio) : _fov(fov), _aspectRatio(aspectRatio) {}

math::Vector3d LenseBase::project(const math::Vector3d& point) const {
    return _projection * point;
}

math::Vector3d LenseBase::unproject(const math::Vector3d& point) const {
    return _unprojection * point;
}

bool LenseBase::buildTransform() {
    if (!_dirty) {
        return false;
    }
    _doBuildTransform();
    _dirty = false;
    return true;
}

PerspectiveLense::PerspectiveLense() : LenseBase(kPerspectiveFov, kPerspectiveAspectRatio) {
    // Makes the weights fit the 60 degrees before the first build: the tangent of 30 degrees is
    // about 0.577 and the cosine of 60 is 0.5.
    _updateWeights();
}

void PerspectiveLense::_doBuildTransform() {
    _updateWeights();
    if (_useFovY) {
        math::Matrix4d::BuildPerspectiveProjection(_projection, _fov, _aspectRatio, _near, _far);
    } else {
        // The ratio is height over width here, and the builder takes width over height.
        math::Matrix4d::BuildPerspectiveProjectionUsingFovX(_projection, _fov, 1.0 / _aspectRatio,
                                                            _near, _far);
    }
    _unprojection = _projection.inverseCopy();
}

void PerspectiveLense::_updateWeights() {
    _tanWeight = std::tan(_fov * 0.5);
    _cosWeight = std::cos(_fov);
}

OrthogonalLense::OrthogonalLense(const ICamera& camera)
    : LenseBase(kOrthogonalFov, kOrthogonalAspectRatio), _camera(camera) {}

math::Vector3d OrthogonalLense::unproject(const math::Vector3d& point) const {
    // The w of 0 cancels the matrix's translation column, so only its linear part acts on the
    // point.
    return (_unprojection * math::Vector4d(point, 0.0)).xyz();
}

bool OrthogonalLense::buildTransform() {
    _doBuildTransform();
    return true;
}

void OrthogonalLense::_doBuildTransform() {
    const double extent = _camera.getAbsolutePosition().z;
    // The matrices of the last build stay in use, at first the identity.
    if (extent == 0.0) {
        return;  // A camera that has not been placed yet would give a matrix of infinities.
    }
    // A camera 600 high with a ratio of 4 / 3 shows 800 wide by 600 high. With `_useFovY` off the
    // sides swap, and it shows 600 by 800.
    const double otherExtent = _aspectRatio * extent;
    const double width = _useFovY ? otherExtent : extent;
    const double height = _useFovY ? extent : otherExtent;
    math::Matrix4d::BuildOrthogonalProjection(_projection, width, height, _near, _far);
    _unprojection = _projection.inverseCopy();
}

}  // namespace orvex::scene::node::camera::lense
