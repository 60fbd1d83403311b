/*
 * Stateless geometry for moving cameras. One part converts between orientations and angles, for
 * map cameras and, in the nested namespace, for panorama cameras. The other relates screen points,
 * ground points and camera positions, and reads the view's camera as it stands at the call. Both
 * parts build rotations through one shared helper, so that they agree on the order of the turns.
 */
#include "app/api/controller/CameraOrientation.h"

#include <algorithm>
#include <cmath>

#include "math/Angle.h"
#include "math/algebra/Matrix3.h"
#include "math/intersection/Intersection.h"
#include "math/intersection/Ray.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "view/IRenderView.h"

namespace orvex::app::api::controller {

using math::EulerAngled;
using math::Quaterniond;
using math::Vector2d;
using math::Vector3d;

namespace {

// The right factor acts first: the camera tilts about x while still facing north, and is then
// turned about the vertical. Swapped, the tilt would go about a fixed x axis whatever the heading.
// The yaw is not read.
template <class Angles>
auto TiltThenTurn(const Angles& angles) {
    return Angles(0, 0, angles.roll).toQuaternion() * Angles(0, angles.pitch, 0).toQuaternion();
}

}  // namespace

EulerAngled GetEulerAngleRollPitch(const Quaterniond& orientation) {
    // The matrix gives the roll first, while EulerAngled takes it last. The third angle is
    // dropped, so an orientation with a turn about y does not survive the round trip.
    const auto [turn, tilt, unused] = orientation.toMatrix3().toEulerAngleRollPitchYaw();
    return {0.0, tilt, turn};
}

EulerAngled GetEulerAngleRollPitch(const std::shared_ptr<scene::INode>& node) {
    return GetEulerAngleRollPitch(node->getAbsoluteOrientation());
}

Quaterniond GetQuaternionRollPitch(const EulerAngled& angles) {
    return TiltThenTurn(angles);
}

math::Quaternionf GetQuaternionRollPitch(const math::EulerAnglef& angles) {
    return TiltThenTurn(angles);
}

EulerAngled NormalizeEulerAngle(const EulerAngled& angles) {
    // The trip through a quaternion removes whole turns: with a moderate tilt, a roll of 3 pi / 2
    // comes back as -pi / 2.
    return GetEulerAngleRollPitch(GetQuaternionRollPitch(angles));
}

Vector3d GetBasePositionFromBaseScreenPointWithZUpPlane(const view::IRenderView* view,
                                                        const Vector2d& screenPoint) {
    return view->getViewPosition(screenPoint);
}

Vector3d GetCenterPosition(const view::IRenderView* view) {
    return view->getViewPosition(view->getVirtualViewport().getCenter());
}

Vector3d CorrectPositionFromBasePositionWithZUpPlane(const view::IRenderView* view,
                                                     const Vector3d& position,
                                                     const Vector3d& basePosition,
                                                     const Vector2d& screenPoint) {
    math::Rayd ray;
    view->unproject(&ray, screenPoint);
    double distance = 0.0;
    math::Intersectiond::Intersect(&distance, ray, math::Planed(Vector3d::UnitZ(), basePosition.z));
    // Moving the camera sideways moves the point it sees on a level plane by the same amount. If
    // the ray hits (12, 5) and the base is (10, 5), a position of (100, 50, 300) becomes (98, 50,
    // 300). The height is kept.
    return position - Vector3d((ray.getPoint(distance) - basePosition).xy(), 0.0);
}

Vector3d CorrectPositionFromBasePositionWithZUpPlane(const view::IRenderView* view,
                                                     const std::shared_ptr<scene::INode>& node,
                                                     const Vector3d& basePosition,
                                                     const Vector2d& screenPoint) {
    return CorrectPositionFromBasePositionWithZUpPlane(view, node->getAbsolutePosition(),
                                                       basePosition, screenPoint);
}

Vector3d GetCameraPositionFitScreen(const view::IRenderView*, const scene::ICamera* camera,
                                    const Vector3d& a, const Vector3d& b, double scale) {
    const scene::ILense& lense = *camera->getLense();
    Vector2d half(std::abs(b.x - a.x) / 2, std::abs(b.y - a.y) / 2);
    (lense.getUseFovY() ? half.x : half.y) /= lense.getAspectRatio();
    // The larger half decides the height, so that the other side fits too. With halves of 200 and
    // 80, a tan weight of 0.5 and a scale of 1.1, the height is 440. The z of the corners plays no
    // part.
    return {(a + b).xy() / 2, std::max(half.x, half.y) / lense.getTanWeight() * scale};
}

Vector3d MakePixelScale(const Vector3d& scale, const view::IRenderView* view, float factor) {
    const scene::ICamera& camera = *view->getSceneManager()->getCamera();
    const double groundSeen =
        2 * camera.getLense()->getTanWeight() * camera.getAbsolutePosition().z;
    const double pixels = view->getViewport().getRectangle().getMaxSideLength();
    // With a tan weight of 0.5, a height of 1000 and a longest side of 2000 pixels, a pixel is
    // worth 0.5 units, so 32 pixels at factor 1 become 16.
    return {scale.xy() * (factor * groundSeen / pixels), 1.0};
}

namespace CommonSphereNodeControlFunc {

EulerAngled GetScreenPointPanTiltAngle(const view::IRenderView* view, const Vector2d& screenPoint) {
    math::Rayd ray;
    view->unproject(&ray, screenPoint);
    const Vector3d level = Vector3d(ray.direction.xy(), 0.0).normalizedCopy();

    double pan = level.radianBetween(Vector3d::UnitY());
    // The angle between two vectors has no sign and stops at pi. Pan runs anticlockwise, so west
    // is pi / 2 as it comes, and east, with x above 0, has to become 3 pi / 2.
    if (level.x > 0) {
        pan = panorama::AbsRadian(static_cast<float>(math::TWO_PI - pan));
    }
    const double tilt = level.radianBetween(ray.direction);
    // This angle has no sign either; the ray's z tells below the horizon from above.
    return {pan, ray.direction.z < 0 ? -tilt : tilt, 0.0};
}

EulerAngled GetCameraPanTiltAngle(const view::IRenderView* view) {
    // The middle of the whole viewport, where GetCenterPosition takes that of the virtual one.
    const auto& viewport = view->getViewport().getRectangle();
    return GetScreenPointPanTiltAngle(view, {viewport.width * 0.5, viewport.height * 0.5});
}

EulerAngled GetEulerAngle(const Quaterniond& orientation) {
    // The turn about y is dropped, so GetQuaternion restores only orientations that have none.
    const auto [aboutZ, aboutY, aboutX] = orientation.toMatrix3().toEulerAngleRollYawPitch();
    return {0.0, aboutX, aboutZ};
}

Quaterniond GetQuaternion(const EulerAngled& angles) {
    // The yaw is the rightmost factor and acts first. At 0, the result equals
    // GetQuaternionRollPitch.
    return TiltThenTurn(angles) * EulerAngled(angles.yaw, 0, 0).toQuaternion();
}

}  // namespace CommonSphereNodeControlFunc

}  // namespace orvex::app::api::controller
