/*
 * Turns the host's camera updates into engine camera commands, and reads the camera's state back
 * in the host's terms. `ViewCamera::Get` collects the share board, the camera manager and the view
 * info manager of a view, and the other methods rely on all three being there. Positions, angles
 * and the level are read from the share board, while commands go to the camera manager. `move` and
 * `animate` both first resolve an update of any kind to one absolute goal through
 * `getCameraPosition`. Positions are Web Mercator metres with the camera's height as z, and angles
 * carry tilt second and rotation third.
 */
#include "bridge/managers/ViewCamera.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/AppShareBoard.h"
#include "app/api/map/MapCameraManager.h"
#include "app/api/map/MapViewInfoManager.h"
#include "bridge/MapAppModule.h"
#include "math/Algebra.h"
#include "math/intersection/Intersection.h"
#include "public_api/values/OXCoordConverter.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::bridge {

using base::toolkit::RectangleI;
using maps::CameraPosition;
using maps::CameraUpdate;
using maps::CameraUpdateType;
using math::EulerAngled;
using math::Vector2d;
using math::Vector3d;

namespace {

/// An area is shown with a tenth to spare.
constexpr double kAreaMargin = 1.1;

// The x and y are those of the point looked at, not of the camera; z is the camera's own height.
Vector3d PositionOf(const CameraPosition& camera) {
    return {OXCoordConverter::to3857(camera.targetPoint()), camera.height()};
}

// The same layout as `ViewCamera::orientation()` returns, so the two can be mixed.
EulerAngled OrientationOf(const CameraPosition& camera) {
    return {0, camera.tilt(), camera.rotation()};
}

/// The width and height of an area along the axes of a camera with that rotation.
Vector2d ExtentSeenBy(const math::Matrix3d& cameraRotation, const maps::AreaRect& area) {
    // Turns the area's south and west sides into camera axes and adds up their absolute parts,
    // which gives the box around the turned area. An area of 200 by 100 seen by a camera turned a
    // quarter gives 100 by 200; turned by 45 degrees, about 212 both ways. The part along the
    // viewing axis is dropped, so a tilted camera sees a shortened area.
    const Vector2d size =
        OXCoordConverter::to3857(area.northEast()) - OXCoordConverter::to3857(area.southWest());
    const math::Matrix3d toCamera = cameraRotation.inverseCopy();
    const Vector3d southSide = toCamera * Vector3d(size.x, 0, 0);
    const Vector3d westSide = toCamera * Vector3d(0, size.y, 0);
    return {std::abs(southSide.x) + std::abs(westSide.x),
            std::abs(southSide.y) + std::abs(westSide.y)};
}

/// The pixels that the margins leave free. Where they leave none, all of them are used.
maps::Size FreePixels(const RectangleI& viewport, const RectangleI& virtualViewport) {
    // Each side is decided by itself: a viewport of 1000 by 800 with a free part of 0 by 600 gives
    // 1000 by 600.
    const auto side = [](int whole, int free) -> double { return free > 0 ? free : whole; };
    return {side(viewport.width, virtualViewport.width),
            side(viewport.height, virtualViewport.height)};
}

}  // namespace

// Read this before a camera command and hand the number to `SettleCallback` afterwards. Without a
// camera it is 0.
std::uint64_t CallbacksTaken(const app::api::MapCameraManager* camera) {
    return camera ? camera->getCallbacksTaken() : 0;
}

// Runs `untaken` if the count has not moved since `taken` was read, or if there is no camera. With
// 5 read before, a count still at 5 runs it, while 6 means that the engine took a callback and
// nothing is done here. An empty `untaken` is allowed.
void SettleCallback(const app::api::MapCameraManager* camera, std::uint64_t taken,
                    const std::function<void()>& untaken) {
    if (untaken && (!camera || camera->getCallbacksTaken() == taken)) {
        untaken();
    }
}

double HeightAtLevel(const app::api::MapViewInfoManager& viewInfo,
                     const app::api::MapCameraManager& camera, std::int64_t level, bool middle) {
    // Clamped to the view's levels before the cast, so a very large or negative level cannot
    // overflow the int: with levels 3 to 20, 25 becomes 20.
    const auto nearest = static_cast<int>(std::min<std::int64_t>(
        std::max<std::int64_t>(level, viewInfo.getMinLevel()), viewInfo.getMaxLevel()));
    const double height = camera.getCameraHeightPerLevel(nearest);
    // Halfway to the next level's height: 400 and 200 give 300. At the highest level this asks the
    // camera for one level beyond it.
    return middle ? std::midpoint(height, camera.getCameraHeightPerLevel(nearest + 1)) : height;
}

// Stores whatever the lookups give, null included; `Get` does the checking.
ViewCamera::ViewCamera(const HostedView& view)
    : _view(view),
      _shareBoard(view.appModule.getAppShareBoard(view.renderView->getName())),
      _camera(view.find<app::api::MapCameraManager>()),
      _viewInfo(view.find<app::api::MapViewInfoManager>()) {}

// The way to obtain a `ViewCamera`, since its methods use the three pointers without testing them.
// The view must have a render view, as its name is read before the test.
std::optional<ViewCamera> ViewCamera::Get(const HostedView& view) {
    ViewCamera camera(view);
    if (!camera._shareBoard || !camera._camera || !camera._viewInfo) {
        return std::nullopt;
    }
    return camera;
}

void ViewCamera::move(const CameraUpdate& update, bool callback) const {
    const CameraPosition goal = getCameraPosition(update);
    _camera->jumpAt(PositionOf(goal), OrientationOf(goal), callback);
}

void ViewCamera::animate(const CameraUpdate& update, const maps::CameraAnimationOptions& options,
                         bool callback) const {
    const CameraPosition goal = getCameraPosition(update);
    const auto duration = static_cast<std::uint32_t>(options.durationInMillis);
    switch (update.type()) {
        case CameraUpdateType::Transform: {
            // A degree of latitude is longer on the map the nearer it is to a pole, so the offset
            // is measured where the camera is.
            const maps::CameraTransform& change = *update.cameraTransform();
            // The goal's height was built on the same camera height that `targetPoint()` returns,
            // so z of the difference is the height change asked for. The angles are taken straight
            // from the update, because `moveBy` wants changes and not a goal.
            _camera->moveBy(PositionOf(goal) - targetPoint(),
                            EulerAngled(0, change.deltaTilt(), change.deltaRotation()), duration,
                            options.autoElevation, options.consecutive, callback);
            break;
        }
        case CameraUpdateType::Orientation:
            // Only the goal's angles are used; its point and height are ignored.
            _camera->rotateAt(OrientationOf(goal), duration, options.consecutive, callback);
            break;
        default:
            _camera->moveAt(PositionOf(goal), OrientationOf(goal), duration, options.autoElevation,
                            options.consecutive, callback);
    }
}

Vector3d ViewCamera::position() const {
    return _shareBoard->getCameraPosition();
}

EulerAngled ViewCamera::orientation() const {
    // In this order the first angle, whatever its name, is the one about the vertical axis.
    const EulerAngled angles =
        _shareBoard->getCameraOrientation().toMatrix3().toEulerAngleRollPitchYaw();
    // The angle about the vertical goes into the third place, so callers read the rotation from
    // `roll` and the tilt from `pitch`.
    return {0, angles.pitch, angles.yaw};
}

std::int64_t ViewCamera::zoomLevel() const {
    return _shareBoard->getLevel();
}

// Pairs the ground point at the middle of the virtual viewport with the camera's height, as a
// `CameraPosition` does. Its z is therefore not the height of that ground point.
Vector3d ViewCamera::targetPoint() const {
    return {unproject(_viewInfo->getVirtualViewportCenter()).xy(), position().z};
}

maps::MapPoint ViewCamera::mapPoint(float x, float y) const {
    // `unproject` works in pixels, so the host's coordinates are scaled first.
    const Vector3d ground = unproject({x * _view.screenScale(), y * _view.screenScale()});
    return OXCoordConverter::toMapPoint(ground.x, ground.y);
}

// Follows the ray through the pixel to the ground. From a height of 100 along (0.6, 0, -0.8) the
// distance is 125, and the point lies 75 further along x.
Vector3d ViewCamera::unproject(const Vector2d& pixel) const {
    math::Rayd ray;
    _shareBoard->unproject(&ray, pixel);
    double distance = 0;
    if (!math::Intersectiond::Intersect(&distance, ray, math::Planed::ZUpPlane())) {
        // A ray that misses the ground, as one towards the sky does, gives the point straight
        // below the camera, so callers get a usable point in either case.
        return {position().xy(), 0};
    }
    return ray.origin + ray.direction * distance;
}

double ViewCamera::heightAtLevel(std::int64_t level, bool middle) const {
    return HeightAtLevel(*_viewInfo, *_camera, level, middle);
}

bool ViewCamera::canShowArea(const maps::AreaRect& area, const maps::Rect& viewRect,
                             std::int64_t level, double rotationAngle, float weight) const {
    // Refused here because `heightAtLevel` would clamp the level and so answer for a different
    // one.
    if (level < _viewInfo->getMinLevel() || level > _viewInfo->getMaxLevel()) {
        return false;
    }
    const maps::Size pixels{viewRect.width * _view.screenScale(),
                            viewRect.height * _view.screenScale()};
    // Judged for a camera without tilt. The area fits if the height halfway to the next level is
    // enough: with 300 there, an area that needs 280 fits and one that needs 320 does not.
    return heightAtLevel(level, /*middle=*/true) >=
           _fitHeight(area, EulerAngled(0, 0, rotationAngle).toMatrix3(), pixels, weight);
}

CameraPosition ViewCamera::getCameraPosition(const CameraUpdate& update) const {
    switch (update.type()) {
        case CameraUpdateType::Area:
            return calculateCameraPositionWithArea(*update.area(), update.levelLimit());
        case CameraUpdateType::Transform:
            return calculateCameraPositionWithTransform(*update.cameraTransform());
        default:
            // Every kind of update other than an area or a transform must carry a camera position,
            // as it is dereferenced here untested.
            return *update.cameraPosition();
    }
}

CameraPosition ViewCamera::calculateCameraPositionWithArea(const maps::AreaRect& area,
                                                           std::int64_t levelLimit) const {
    const auto& camera = *_view.renderView->getSceneManager()->getCamera();
    double height = _fitHeight(
        area, camera.getAbsoluteOrientation().toMatrix3(),
        FreePixels(_viewInfo->getViewport(), _viewInfo->getVirtualViewport()), kAreaMargin);
    if (levelLimit != CameraUpdate::kNoLevelLimit) {
        // The greater height wins, so the limit keeps the camera from coming closer: a fit at 250
        // with 300 for the limit gives 300.
        height = std::max(height, heightAtLevel(levelLimit, /*middle=*/true));
    }
    const EulerAngled angles = orientation();
    return {area.center(), height, angles.roll, angles.pitch};
}

CameraPosition ViewCamera::calculateCameraPositionWithTransform(
    const maps::CameraTransform& transform) const {
    const Vector3d target = targetPoint();
    // The change of place is given in degrees, so it is added in degrees and not in metres: from
    // longitude 10, latitude 50, a change of 0.5 and -1 leads to 10.5 and 49.
    const Vector2d degrees = OXCoordConverter::to4326(target.x, target.y);
    const EulerAngled angles = orientation();
    return {{degrees.x + transform.deltaPos().deltaLon, degrees.y + transform.deltaPos().deltaLat},
            target.z + transform.deltaHeight(),
            angles.roll + transform.deltaRotation(),
            angles.pitch + transform.deltaTilt()};
}

double ViewCamera::_fitHeight(const maps::AreaRect& area, const math::Matrix3d& cameraRotation,
                              const maps::Size& pixels, double margin) const {
    // The engine fits to the whole viewport, so the area is enlarged by as much as that is larger.
    const RectangleI viewport = _viewInfo->getViewport();
    const Vector2d extent = ExtentSeenBy(cameraRotation, area);
    // With a viewport 1000 wide of which 500 are free, an extent of 300 is fitted as 600. Both
    // sides of `pixels` must be above zero, since they divide here.
    const Vector3d size(viewport.width / pixels.width * extent.x,
                        viewport.height / pixels.height * extent.y, 0);
    // The box is placed around the origin because only the height is wanted, and the caller
    // supplies the place itself.
    return _camera->getCameraPositionFitScreen(Vector3d::Zero(), size, margin).z;
}

}  // namespace orvex::bridge
