/*
 * Computes how high, how far out and how steeply a camera may stand over the terrain, and where
 * its clipping planes lie. The map and panorama functions share the helpers at the top and differ
 * mainly in the top level they pass and in the near plane. A position is limited in two stages:
 * the height first, then x and y, because both the visible ground and the look offset grow with
 * the height. The helpers read the view's present camera even when they are given another
 * position, so the orientation must be set before they are called.
 */
#include "app/api/animation/ConstraintorFunc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/api/controller/CameraOrientation.h"
#include "app/api/map/MapGlobalAttributeManager.h"
#include "math/Truncate.h"
#include "physics/bound/IBoundingVolume.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::app::api::animation {

using math::Vector2d;
using math::Vector3d;
using scene::ICamera;
using view::IRenderView;

namespace {

/// No ground is drawn beyond this angle from the vertical; at 90 degrees it would have no end.
constexpr double kMaxViewAngle = 85.0 * math::DegToRad;

/// A lower camera gets the planes of this height.
constexpr double kMinClippingHeight = 50.0;
// This floor takes over when the far plane is nearer than 100, where `kNearPerFar` alone would
// give less than 0.1.
constexpr double kMinNear = 0.1;
constexpr double kNearPerFar = 0.001;
constexpr double kMaxNearPerHeight = 0.1;

/// The camera may sink so many levels below the deepest that has tiles.
constexpr std::int32_t kOverzoomLevels = 2;
// A factor on the ground's height, not a distance: ground at 100 keeps the camera at 120 or above.
constexpr double kGroundClearance = 1.2;

/// The highest camera, as a share of the height of the top level.
constexpr double kTopLevelShare = 0.7;

double GetClippingHeight(const ICamera& camera) {
    return std::max(camera.getAbsolutePosition().z, kMinClippingHeight);
}

// The distance to the farthest visible ground, found from the steepest ray: half the vertical
// field of view plus the pitch. With 20 and 40 degrees at height 100, the reach is tan(60°) * 100,
// about 173, and the result is 274.
double GetFar(const ICamera& camera, double pitch) {
    const scene::ILense& lense = *camera.getLense();
    const double halfFov = lense.getFov() * 0.5 * (lense.getUseFovY() ? 1 : lense.getAspectRatio());
    const double height = GetClippingHeight(camera);
    const double reach = std::tan(std::min(halfFov + pitch, kMaxViewAngle)) * height;
    // Reach plus height is never less than the straight line to that ground point, so the ground
    // there is not cut off. The 1 makes up for the fraction lost in truncation.
    return math::truncateTo<std::uint32_t>(reach + 1.0 + height);
}

const scene::ITerrain& GetTerrain(const IRenderView& view) {
    return *view.getSceneManager()->getTerrain();
}

double LimitHeight(const IRenderView& view, double height, std::int32_t topLevel) {
    const scene::ITerrain& terrain = GetTerrain(view);
    const scene::ITileSystem& tiles = *terrain.getTileSystem();
    const Vector3d& eye = view.getSceneManager()->getCamera()->getAbsolutePosition();
    const std::int32_t bottomLevel = terrain.getOption().max_level + kOverzoomLevels;

    // The ground is read beneath the view's present camera, not beneath the position being
    // limited. The higher of the two bounds counts: a level height of 80 over ground at 100 gives
    // 120.
    const double low = std::max(tiles.getTileInfoPerLevel(bottomLevel)->height,
                                kGroundClearance * terrain.getHeightAt(eye.x, eye.y));
    const double high = kTopLevelShare * tiles.getTileInfoPerLevel(topLevel)->height;
    if (high <= 0.0) {
        return height;  // A view whose configuration has not loaded has no levels yet.
    }
    // With low at 120 and high at 700, a height of 90 becomes 120, 5000 becomes 700, and 300
    // stays.
    return height < low ? low : std::min(height, high);
}

/// Half the sides of the ground that is seen when looking straight down.
Vector2d GetHalfExtent(const scene::ILense& lense, double height) {
    // The aspect ratio counts as the side across the field of view over the side along it. A
    // weight of 0.5, a height of 1000 and a ratio of 2 give 500 along and 1000 across;
    // `getUseFovY` decides which of them is y.
    const double alongFov = lense.getTanWeight() * height;
    const double across = lense.getAspectRatio() * alongFov;
    return lense.getUseFovY() ? Vector2d(across, alongFov) : Vector2d(alongFov, across);
}

/// From the camera to the ground in the centre of the view, if the camera were at `height`.
Vector2d GetLookOffset(const IRenderView& view, const Vector3d& eye, double height) {
    const Vector3d center = controller::GetCenterPosition(&view);
    const Vector2d offset = (center - eye).xy();
    // By similar triangles the offset grows in step with the height above the centre point. An
    // offset of 500 from 1000 above it becomes 1000 from 2000 above. A camera level with the
    // centre keeps its offset, which avoids a division by zero.
    const double presentHeight = eye.z - center.z;
    return math::nearlyZero(presentHeight) ? offset
                                           : offset * ((height - center.z) / presentHeight);
}

double ClampOrCenter(double value, double low, double high) {
    // `std::clamp` is undefined when low exceeds high, which happens when the view is wider than
    // the area. For an area from 0 to 100 and a half extent of 80, low is 80 and high is 20, so
    // the result is 50.
    return low > high ? (low + high) / 2 : std::clamp(value, low, high);
}

Vector3d LimitPosition(const IRenderView& view, const Vector3d& position, std::int32_t topLevel) {
    const ICamera& camera = *view.getSceneManager()->getCamera();
    const physics::IBoundingVolume& area = *GetTerrain(view).getArea();

    const double height = LimitHeight(view, position.z, topLevel);
    const Vector2d half = GetHalfExtent(*camera.getLense(), height);
    const Vector2d offset = GetLookOffset(view, camera.getAbsolutePosition(), height);
    // The limits apply to the point looked at, which is the position plus the offset. For an area
    // from 0 to 1000, a half extent of 200 and an offset of 100, the camera may stand from 100 to
    // 700, and so looks at 200 to 800.
    const Vector2d low = area.getMin().xy() + half - offset;
    const Vector2d high = area.getMax().xy() - half - offset;
    return {ClampOrCenter(position.x, low.x, high.x), ClampOrCenter(position.y, low.y, high.y),
            height};
}

}  // namespace

namespace ConstraintorFunc {

void ConstraintCameraNearFar(const IRenderView*, const std::shared_ptr<ICamera>& camera) {
    // The camera's own Euler angles are those of its last `updateTransform`.
    const double far = GetFar(*camera, controller::GetEulerAngleRollPitch(camera).pitch);
    // A far plane at 5000 seen from a height of 1000 gives a near plane at 5.
    const double near = std::min(kNearPerFar * far, kMaxNearPerHeight * GetClippingHeight(*camera));
    camera->getLense()->setNear(std::max(near, kMinNear));
    camera->getLense()->setFar(far);
}

void ConstraintCameraPosition(const IRenderView* view, const std::shared_ptr<ICamera>& camera) {
    camera->setPosition(ConstraintMinMaxPosition(view, camera->getAbsolutePosition()));
}

Vector3d ConstraintMinMaxPosition(const IRenderView* view, const Vector3d& position) {
    return LimitPosition(*view, position, GetTerrain(*view).getOption().camera_min_level);
}

double ConstraintHeight(const IRenderView* view, double height) {
    return LimitHeight(*view, height, GetTerrain(*view).getOption().camera_min_level);
}

math::EulerAngled ConstraintTilt(const IAppEngine* engine, const IRenderView* view,
                                 const math::EulerAngled& angles) {
    double pitch = angles.pitch;
    if (const auto attributes = MapGlobalAttributeManager::Get(engine, view)) {
        // The minimum is applied last, so it wins if the range is ever inverted. Without the
        // attribute manager the pitch passes unchanged.
        pitch = std::max(std::min(pitch, attributes->getMaxTilt()), attributes->getMinTilt());
    }
    return {0.0, pitch, angles.roll};
}

}  // namespace ConstraintorFunc

namespace PanoramaConstraintorFunc {

void ConstraintCameraNearFar(const IAppEngine*, const IRenderView*,
                             const std::shared_ptr<ICamera>& camera) {
    // Here the pitch comes from the absolute orientation, unlike in the map's version.
    const math::EulerAngled angles =
        controller::CommonSphereNodeControlFunc::GetEulerAngle(camera->getAbsoluteOrientation());
    camera->getLense()->setNear(kMinNear);
    camera->getLense()->setFar(GetFar(*camera, angles.pitch));
}

void ConstraintCameraPosition(const IAppEngine* engine, const IRenderView* view,
                              const std::shared_ptr<ICamera>& camera) {
    camera->setPosition(ConstraintMinMaxPosition(engine, view, camera->getAbsolutePosition()));
}

Vector3d ConstraintMinMaxPosition(const IAppEngine*, const IRenderView* view,
                                  const Vector3d& position) {
    return LimitPosition(*view, position, GetTerrain(*view).getOption().min_level);
}

}  // namespace PanoramaConstraintorFunc

}  // namespace orvex::app::api::animation
