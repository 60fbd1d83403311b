#pragma once

// The geometry that everything which moves a camera shares. Angles are in radians, and screen
// points in the view's own pixels.
//
// A map camera's angles are (0, pitch, roll): pitch is the tilt away from looking straight down,
// and roll the turn about the vertical axis, 0 with north up.

#include <memory>

#include "math/algebra/EulerAngle.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::controller {

math::EulerAngled GetEulerAngleRollPitch(const math::Quaterniond& orientation);
math::EulerAngled GetEulerAngleRollPitch(const std::shared_ptr<scene::INode>& node);

/// The reverse. The yaw is ignored.
math::Quaterniond GetQuaternionRollPitch(const math::EulerAngled& angles);
math::Quaternionf GetQuaternionRollPitch(const math::EulerAnglef& angles);

/// The same rotation, with no yaw and a roll between -pi and pi.
math::EulerAngled NormalizeEulerAngle(const math::EulerAngled& angles);

/// The ground under a screen point.
math::Vector3d GetBasePositionFromBaseScreenPointWithZUpPlane(const view::IRenderView* view,
                                                              const math::Vector2d& screenPoint);

/// The ground in the middle of the virtual viewport, which is what the user takes for the centre.
math::Vector3d GetCenterPosition(const view::IRenderView* view);

/// `position`, shifted sideways by as much as the view's camera, as it stands now, would have to
/// move for `basePosition` to lie under `screenPoint`.
math::Vector3d CorrectPositionFromBasePositionWithZUpPlane(const view::IRenderView* view,
                                                           const math::Vector3d& position,
                                                           const math::Vector3d& basePosition,
                                                           const math::Vector2d& screenPoint);
math::Vector3d CorrectPositionFromBasePositionWithZUpPlane(
    const view::IRenderView* view, const std::shared_ptr<scene::INode>& node,
    const math::Vector3d& basePosition, const math::Vector2d& screenPoint);

/// Where a camera that looks straight down just sees the rectangle with corners `a` and `b`. The
/// height is multiplied by `scale`.
math::Vector3d GetCameraPositionFitScreen(const view::IRenderView* view,
                                          const scene::ICamera* camera, const math::Vector3d& a,
                                          const math::Vector3d& b, double scale);

/// Turns the x and y of `scale`, times `factor`, from pixels into world units at the camera's
/// height. z becomes 1.
math::Vector3d MakePixelScale(const math::Vector3d& scale, const view::IRenderView* view,
                              float factor);

/// The angles of panorama cameras. Pan runs anticlockwise from north, from 0 to 2 pi; tilt is the
/// angle above the horizon.
namespace CommonSphereNodeControlFunc {

/// (pan, tilt, 0) of the direction through a screen point, and through the middle of the viewport.
math::EulerAngled GetScreenPointPanTiltAngle(const view::IRenderView* view,
                                             const math::Vector2d& screenPoint);
math::EulerAngled GetCameraPanTiltAngle(const view::IRenderView* view);

/// Between an orientation and (0, turn about x, turn about z).
math::EulerAngled GetEulerAngle(const math::Quaterniond& orientation);
math::Quaterniond GetQuaternion(const math::EulerAngled& angles);

}  // namespace CommonSphereNodeControlFunc

}  // namespace orvex::app::api::controller
