/*
 * Declares the host's control of map cameras, in which each method addresses its view by name. The
 * methods that change the camera return nothing; three of them take `callback` and `untaken` so
 * that the caller can learn the outcome. The getters answer with a value directly. The class adds
 * no fields to `APIManager`, whose constructors it inherits.
 */
#pragma once

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapCameraManagerProtocol.h"

namespace orvex::bridge {

/// Drives the cameras of map views. The arithmetic is `ViewCamera`'s.
/// Its namesake in the engine is `app::api::MapCameraManager` (`app/api/map/MapCameraManager.h`).
class MapCameraManager final : public APIManager, public MapCameraManagerProtocol {
public:
    using APIManager::APIManager;

    // `untaken` counts only when `callback` is set; otherwise it is replaced by an empty one. The
    // same holds for the next two methods.
    void moveCameraWithCameraUpdate(const maps::CameraUpdate& update, const std::string& viewName,
                                    bool callback, CameraUntaken untaken) override;
    void animateCameraWithCameraUpdate(const maps::CameraUpdate& update,
                                       const maps::CameraAnimationOptions& options,
                                       const std::string& viewName, bool callback,
                                       CameraUntaken untaken) override;
    void resetOrientation(const std::string& viewName, bool callback,
                          CameraUntaken untaken) override;
    void enableBackToNorthDuringAutoElevationAnimation(bool enable,
                                                       const std::string& viewName) override;
    void setAnimationEnabled(bool enabled, const std::string& viewName) override;
    Vector3 getCameraPosition(const std::string& viewName) override;
    EulerAngle getCameraOrientation(const std::string& viewName) override;
    // This and `getTiltAngle` give normalized angles, unlike `getCameraOrientation`, from which
    // both are taken.
    double getRotationAngle(const std::string& viewName) override;
    double getTiltAngle(const std::string& viewName) override;
    bool canShowArea(const maps::AreaRect& area, const maps::Rect& viewRect, std::int64_t level,
                     double rotationAngle, float weight, const std::string& viewName) override;
    double getHeightAtLevel(std::int64_t level, bool middle, const std::string& viewName) override;
    std::int64_t getZoomLevelofMapView(const std::string& viewName) override;
    Vector3 getTargetPoint(const std::string& viewName) override;
    // The offsets are converted to `float` before the lookup.
    maps::MapPoint getMapPoint(const std::string& viewName, std::int64_t offsetX,
                               std::int64_t offsetY) override;
};

}  // namespace orvex::bridge
