#include "panorama/app/api/controller/SphereNodeControllers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/IAppEngine.h"
#include "app/api/controller/CameraOrientation.h"
#include "app/input/touch/ITouchEventManager.h"
#include "graphics/device/IGraphicsDevice.h"
#include "math/Angle.h"
#include "math/intersection/Ray.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/content/data/DepthMap.h"
#include "panorama/content/data/PanoramaResultBase.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "view/IRenderView.h"

namespace orvex::app::api::controller {

using math::Vector3d;

namespace {

constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180.0;

/// The view may look no further than this above or below the horizon.
constexpr double kMaxElevationDegrees = 60.0;

/// Start distances of the inertia, in pixels, by the speed of the last steps.
constexpr double kNoInertiaSpeed = 1.0;
constexpr double kLongInertiaMilliseconds = 400.0;
constexpr double kShortInertiaMilliseconds = 120.0;
constexpr double kInertiaThresholdPerScale = 16.0;

/// Degrees of field of view for each pixel that the fingers spread.
constexpr double kFovPerPixel = 0.1;

/// Degrees above the horizon of a unit direction.
double elevationOf(const Vector3d& direction) {
    return 90.0 - std::acos(std::clamp(direction.z, -1.0, 1.0)) * kRadToDeg;
}

double startDistance(double speed) {
    if (speed <= 100) {
        return speed;
    }
    if (speed <= 200) {
        return 160;
    }
    return speed <= 300 ? 250 : 300;
}

}  // namespace

void SphereNodeControllerBase::_doEnable() {
    _terrain = _renderView->getSceneManager()->getTerrain();
    NodeControllerBase::_doEnable();
}

void SphereNodeControllerBase::_setCenterPoint(const math::Vector2d& point) {
    const math::Vector2d centre =
        getUsingFixedCenterPoint() ? _renderView->getVirtualViewport().getCenter() : point;
    _centerPoint = centre;
    _basePosition = _renderView->getViewPosition(centre);
    _cameraAngle = GetEulerAngleRollPitch(_camera->getAbsoluteOrientation());
}

Vector3d SphereNodeControllerBase::_directionAt(double x, double y) const {
    math::Rayd ray;
    _renderView->unproject(&ray, {x, y});
    return ray.direction.normalizedCopy();
}

void SphereNodeControllerBase::_lookAlong(const Vector3d& direction) {
    const Vector3d eye = _camera->getAbsolutePosition();
    _camera->lookAt(eye, eye + direction, Vector3d::UnitZ());
    _camera->updateTransform();
}

// ---- Pan ----

void SpherePanCameraController::_doInitialize() {
    NodeControllerBase::_doInitialize();
    // The screen scale, not the inch: a flick is measured in the view's own pixels.
    _longInertiaThreshold =
        _renderView->getGraphicsDevice()->getInfo().display.screenScale * kInertiaThresholdPerScale;
    _resetPoints();
}

void SpherePanCameraController::_resetPoints() {
    _lastPoint = Vector3d::Zero();
    _previousPoint = Vector3d::Zero();
    _latestStep = Vector3d::Zero();
    _previousStep = Vector3d::Zero();
}

void SpherePanCameraController::_initCenterPosition() {
    // A pan that ended without inertia leaves its offsets behind; the next one starts afresh, or it
    // would begin with a jump by the difference.
    _resetPoints();
    const auto& info = _getEventInfo();
    _lastPoint = {info.panDelta.x, info.panDelta.y, 0.0};
    _centerPoint = ToScreenPoint(info.panStart);
}

void SpherePanCameraController::_doUpdate() {
    const auto& delta = _getEventInfo().panDelta;
    updateCamera({delta.x, delta.y, 0.0});
}

void SpherePanCameraController::updateCamera(const Vector3d& offset) {
    const auto& viewport = _renderView->getViewport().getRectangle();
    const double midX = viewport.width * 0.5;
    const double midY = viewport.height * 0.5;
    if (offset.x == _lastPoint.x && offset.y == _lastPoint.y) {
        _lookAlong(_directionAt(midX, midY));
        return;
    }
    _lastPoint = {offset.x, offset.y, 0.0};
    Vector3d step = (_lastPoint - _previousPoint) * 2.0;

    // Looking one step ahead: the vertical part of a step is dropped where it would take the view
    // beyond the limit, but not where it leads back towards the horizon, from wherever a look-at
    // has put the camera.
    // A step whose y is positive looks further up.
    const double now = elevationOf(_directionAt(midX, midY));
    const bool awayFromHorizon = (step.y > 0 && now > 0) || (step.y < 0 && now < 0);
    const double ahead = elevationOf(_directionAt(midX - step.x, midY - step.y));
    if (std::abs(ahead) > kMaxElevationDegrees && awayFromHorizon) {
        // The vertical motion is dropped for good: kept, it would add up until the look-ahead
        // passed the pole and the view turned over.
        _previousPoint.y = _lastPoint.y;
        step = (_lastPoint - _previousPoint) * 2.0;
    }
    _lookAlong(_directionAt(midX - step.x / 2, midY - step.y / 2));

    _previousPoint = _lastPoint;
    _previousStep = _latestStep;
    _latestStep = step;
}

bool SpherePanCameraController::_doStartAccelation() {
    const double speed = (_latestStep.length() + _previousStep.length()) / 2;
    if (speed <= kNoInertiaSpeed) {
        return false;
    }
    const double distance = startDistance(speed);
    _setInertia(
        distance,
        distance > _longInertiaThreshold ? kLongInertiaMilliseconds : kShortInertiaMilliseconds,
        InterpolationMethod::CubicOut);
    _inertiaDirection = Vector3d(_latestStep.x, _latestStep.y, 0.0).normalizedCopy();
    return true;
}

void SpherePanCameraController::_doUpdateAccelation(const InertiaStep& step) {
    updateCamera(_previousPoint + _inertiaDirection * step.value);
}

void SpherePanCameraController::_doStopAccelation() {
    _lastPoint = Vector3d::Zero();
    _previousPoint = Vector3d::Zero();
}

// ---- Zoom ----

void SphereZoomCameraController::_initCenterPosition() {
    _lastZoomValue = _getEventInfo().zoomDistance;
}

void SphereZoomCameraController::_doUpdate() {
    const float current = _getEventInfo().zoomDistance;
    const float delta = current - static_cast<float>(_lastZoomValue);
    if (delta == 0.0f) {
        return;
    }
    scene::ILense& lense = *_camera->getLense();
    const double fov = lense.getFov();
    const double next = std::abs(fov + delta * -kFovPerPixel * kDegToRad);
    // A pinch beyond the limits is ignored, so that the next reading is measured from the last
    // one that counted.
    if (next == fov || next < scene::panorama::MIN_FOV || next > scene::panorama::MAX_FOV) {
        return;
    }
    lense.setFov(static_cast<float>(next));
    _camera->updateTransform();
    _lastZoomValue = current;
}

// ---- Double tap ----

void WayscapeDoubleTapCameraController::_doUpdate() {
    const math::Vector2f tap = _getEventInfo().tapPositions.front();
    const auto* terrain = dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
        _renderView->getSceneManager()->getTerrain().get());
    if (!terrain || !terrain->getCurrentPanoramaInfo()) {
        return;
    }
    const scene::panorama::PanoramaInfo& panorama = *terrain->getCurrentPanoramaInfo();
    const auto depthMaps = DepthMapManager::Get(_engine, _renderView);
    const auto depthMap = depthMaps ? depthMaps->getDepthMap(panorama.getPanoId()) : nullptr;
    if (!depthMap) {
        return;
    }
    const math::EulerAngled angles =
        CommonSphereNodeControlFunc::GetScreenPointPanTiltAngle(_renderView, ToScreenPoint(tap));
    const double pan = angles.yaw;
    const double tilt = angles.pitch;
    content::data::DepthInfo depth;
    if (!depthMap->getDepthInfo(*_renderView, &depth, {pan, tilt})) {
        return;
    }
    const double turned = 2 * std::numbers::pi - pan;
    const Vector3d direction =
        Vector3d(std::sin(turned), std::cos(turned), std::sin(tilt)).normalizedCopy();
    const Vector3d target = panorama.getPanoCoord() + direction * depth.distance;
    if (const auto scenes = WayscapeSceneManager::Get(_engine, _renderView)) {
        scenes->requestNextWayscape(scene::panorama::INVALID_PANOID, target);
    }
}

}  // namespace orvex::app::api::controller
