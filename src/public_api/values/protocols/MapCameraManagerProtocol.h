#pragma once

#include <orvex/maps/Camera.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <string>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// A position in Web Mercator metres; z is the height.
struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

/// Angles in radians. A map's camera has x = 0, its tilt in y and its rotation in z.
struct EulerAngle {
    double x = 0;
    double y = 0;
    double z = 0;
};

/// Moves a map's camera and tells where it is. With `callback`, the view gets one
/// `onCameraCallback` when the move has ended or been stopped, or `untaken` runs in its place.
class MapCameraManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapCameraManagerProtocol";

    virtual void moveCameraWithCameraUpdate(const maps::CameraUpdate& update,
                                            const std::string& viewName, bool callback,
                                            CameraUntaken untaken) = 0;
    virtual void animateCameraWithCameraUpdate(const maps::CameraUpdate& update,
                                               const maps::CameraAnimationOptions& options,
                                               const std::string& viewName, bool callback,
                                               CameraUntaken untaken) = 0;
    virtual void resetOrientation(const std::string& viewName, bool callback,
                                  CameraUntaken untaken) = 0;
    virtual void enableBackToNorthDuringAutoElevationAnimation(bool enable,
                                                               const std::string& viewName) = 0;
    virtual void setAnimationEnabled(bool enabled, const std::string& viewName) = 0;

    virtual Vector3 getCameraPosition(const std::string& viewName) = 0;
    virtual EulerAngle getCameraOrientation(const std::string& viewName) = 0;

    /// Both from 0 to 2 pi.
    virtual double getRotationAngle(const std::string& viewName) = 0;
    virtual double getTiltAngle(const std::string& viewName) = 0;

    /// Whether the area, turned by `rotationAngle` and enlarged by `weight`, fits into `viewRect`
    /// (in points) at that level.
    virtual bool canShowArea(const maps::AreaRect& area, const maps::Rect& viewRect,
                             std::int64_t level, double rotationAngle, float weight,
                             const std::string& viewName) = 0;

    /// With `middle`, the height half-way to the next level.
    virtual double getHeightAtLevel(std::int64_t level, bool middle,
                                    const std::string& viewName) = 0;
    virtual std::int64_t getZoomLevelofMapView(const std::string& viewName) = 0;

    /// The ground at the centre of the virtual viewport, with the camera's height as z.
    virtual Vector3 getTargetPoint(const std::string& viewName) = 0;

    /// The ground under a point of the view, given in points from its top left corner.
    virtual maps::MapPoint getMapPoint(const std::string& viewName, std::int64_t offsetX,
                                       std::int64_t offsetY) = 0;
};

}  // namespace orvex::bridge
