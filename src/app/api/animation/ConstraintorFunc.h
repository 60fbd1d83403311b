#pragma once

// The limits that a camera obeys, whatever moves it. All of these read the camera's present
// position and orientation, and leave `updateTransform` to the caller. Frame thread only.

#include <memory>

#include "app/AppFwd.h"
#include "math/Fwd.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::animation {

namespace ConstraintorFunc {

/// Fits the near and far planes to the ground that the camera sees.
void ConstraintCameraNearFar(const view::IRenderView* view,
                             const std::shared_ptr<scene::ICamera>& camera);

/// Moves the camera to `ConstraintMinMaxPosition` of where it is.
void ConstraintCameraPosition(const view::IRenderView* view,
                              const std::shared_ptr<scene::ICamera>& camera);

/// The nearest place to `position` at which the view's camera, turned as it is, has an allowed
/// height and sees only the terrain's area. Along an axis on which it sees more than all of that,
/// it looks at the middle.
math::Vector3d ConstraintMinMaxPosition(const view::IRenderView* view,
                                        const math::Vector3d& position);

/// The height alone: clear of the ground, and within the terrain's levels.
double ConstraintHeight(const view::IRenderView* view, double height);

/// `angles` without yaw, and with a pitch within the map's tilt range.
math::EulerAngled ConstraintTilt(const IAppEngine* engine, const view::IRenderView* view,
                                 const math::EulerAngled& angles);

}  // namespace ConstraintorFunc

/// The same for a panorama's camera, whose near plane is fixed and which may rise to the terrain's
/// minimum level.
namespace PanoramaConstraintorFunc {

void ConstraintCameraNearFar(const IAppEngine* engine, const view::IRenderView* view,
                             const std::shared_ptr<scene::ICamera>& camera);
void ConstraintCameraPosition(const IAppEngine* engine, const view::IRenderView* view,
                              const std::shared_ptr<scene::ICamera>& camera);
math::Vector3d ConstraintMinMaxPosition(const IAppEngine* engine, const view::IRenderView* view,
                                        const math::Vector3d& position);

}  // namespace PanoramaConstraintorFunc

}  // namespace orvex::app::api::animation
