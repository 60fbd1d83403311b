/*
 * Turns camera commands and questions for a named map view into work on the engine's camera
 * manager or on `ViewCamera`. Commands are handed to `_post`, while the getters return what
 * `_query` brings back, converted where the host's types differ. The three commands that can
 * report an outcome share one pattern: `untaken` is wrapped before posting and then goes to
 * `CallingBackOnce` together with the camera work. Rotation and tilt are both derived from
 * `getCameraOrientation`.
 */
#include "bridge/managers/MapCameraManager.h"

#include "app/api/map/MapCameraManager.h"
#include "bridge/EngineInterface.h"
#include "bridge/managers/ViewCamera.h"
#include "math/Scalar.h"
#include "math/algebra/EulerAngle.h"
#include "math/algebra/Vector3.h"

namespace orvex::bridge {

namespace {

using EngineCamera = app::api::MapCameraManager;

Vector3 ToHost(const math::Vector3d& position) {
    return {position.x, position.y, position.z};
}

/// Rounding leaves a level camera a hair either side of 0, which must not read as a whole turn: fed
/// back as a tilt, that would be the steepest one.
double ToHostAngle(double radians) {
    // The test runs on the raw radians, before `normalizeAngle` can carry a tiny negative angle
    // round to almost a full turn. A value that is nearly 0 comes back as exactly 0.0.
    return math::nearlyEqual(radians, 0.0) ? 0.0 : EngineInterface::normalizeAngle(radians);
}

}  // namespace

// Each of these calls back once, whatever fails on the way (`CallingBackOnce`).

void MapCameraManager::moveCameraWithCameraUpdate(const maps::CameraUpdate& update,
                                                  const std::string& viewName, bool callback,
                                                  CameraUntaken untaken) {
    // Without `callback`, an empty `CameraUntaken` replaces whatever the caller passed, so a call
    // that asked for no report gives none. This has to be settled before `_post`, because the task
    // takes the result over by move.
    untaken = callback ? _whileHosted(viewName, std::move(untaken)) : CameraUntaken();
    _post<EngineCamera>(viewName, [update, callback, untaken = std::move(untaken)](
                                      EngineCamera& camera, const HostedView& view) {
        CallingBackOnce(&camera, untaken, [&] {
            // Without a `ViewCamera` nothing moves, and the report is left to `CallingBackOnce`.
            if (const auto viewCamera = ViewCamera::Get(view)) {
                viewCamera->move(update, callback);
            }
        });
    });
}

void MapCameraManager::animateCameraWithCameraUpdate(const maps::CameraUpdate& update,
                                                     const maps::CameraAnimationOptions& options,
                                                     const std::string& viewName, bool callback,
                                                     CameraUntaken untaken) {
    untaken = callback ? _whileHosted(viewName, std::move(untaken)) : CameraUntaken();
    // `update` and `options` are copied into the task, so it does not depend on the caller's
    // references.
    _post<EngineCamera>(viewName, [update, options, callback, untaken = std::move(untaken)](
                                      EngineCamera& camera, const HostedView& view) {
        CallingBackOnce(&camera, untaken, [&] {
            if (const auto viewCamera = ViewCamera::Get(view)) {
                viewCamera->animate(update, options, callback);
            }
        });
    });
}

void MapCameraManager::resetOrientation(const std::string& viewName, bool callback,
                                        CameraUntaken untaken) {
    untaken = callback ? _whileHosted(viewName, std::move(untaken)) : CameraUntaken();
    _post<EngineCamera>(viewName, [callback, untaken = std::move(untaken)](EngineCamera& camera) {
        // This works on the engine camera directly, so the task needs no `HostedView` and no
        // `ViewCamera`.
        CallingBackOnce(&camera, untaken, [&] { camera.getBackNorth(callback); });
    });
}

void MapCameraManager::enableBackToNorthDuringAutoElevationAnimation(bool enable,
                                                                     const std::string& viewName) {
    _post<EngineCamera>(viewName, &EngineCamera::enableGetBackNorthAtViaPoint, enable);
}

void MapCameraManager::setAnimationEnabled(bool enabled, const std::string& viewName) {
    _post<EngineCamera>(viewName, &EngineCamera::setEnableCameraAnimation, enabled);
}

Vector3 MapCameraManager::getCameraPosition(const std::string& viewName) {
    return ToHost(_query<ViewCamera>(viewName, &ViewCamera::position));
}

EulerAngle MapCameraManager::getCameraOrientation(const std::string& viewName) {
    // The angles pass through in radians and are not normalized here; `getRotationAngle` and
    // `getTiltAngle` do that for the one component they pick.
    const math::EulerAngled angles = _query<ViewCamera>(viewName, &ViewCamera::orientation);
    return {angles.yaw, angles.pitch, angles.roll};
}

double MapCameraManager::getRotationAngle(const std::string& viewName) {
    // Each call makes its own query, so a rotation and a tilt read one after the other need not
    // belong to the same camera state.
    return ToHostAngle(getCameraOrientation(viewName).z);
}

double MapCameraManager::getTiltAngle(const std::string& viewName) {
    return ToHostAngle(getCameraOrientation(viewName).y);
}

bool MapCameraManager::canShowArea(const maps::AreaRect& area, const maps::Rect& viewRect,
                                   std::int64_t level, double rotationAngle, float weight,
                                   const std::string& viewName) {
    return _query<ViewCamera>(viewName, &ViewCamera::canShowArea, area, viewRect, level,
                              rotationAngle, weight);
}

double MapCameraManager::getHeightAtLevel(std::int64_t level, bool middle,
                                          const std::string& viewName) {
    return _query<ViewCamera>(viewName, &ViewCamera::heightAtLevel, level, middle);
}

std::int64_t MapCameraManager::getZoomLevelofMapView(const std::string& viewName) {
    return _query<ViewCamera>(viewName, &ViewCamera::zoomLevel);
}

Vector3 MapCameraManager::getTargetPoint(const std::string& viewName) {
    return ToHost(_query<ViewCamera>(viewName, &ViewCamera::targetPoint));
}

maps::MapPoint MapCameraManager::getMapPoint(const std::string& viewName, std::int64_t offsetX,
                                             std::int64_t offsetY) {
    // A `float` holds every whole number only up to 16777216, so larger offsets may be rounded:
    // 16777217 becomes 16777216.
    return _query<ViewCamera>(viewName, &ViewCamera::mapPoint, static_cast<float>(offsetX),
                              static_cast<float>(offsetY));
}

}  // namespace orvex::bridge
