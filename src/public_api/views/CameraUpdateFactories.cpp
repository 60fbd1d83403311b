#include <orvex/maps/Camera.h>

#include <orvex/maps/OrvexMap.h>

#include "public_api/values/protocols/MapCameraManagerProtocol.h"

// The factories of `CameraUpdate` that read a map's camera.

namespace orvex::maps {

namespace {

/// A map's camera as the engine has it now.
class CurrentCamera {
public:
    struct Target {
        MapPoint point;
        double height;
    };

    struct Orientation {
        double rotation;
        double tilt;
    };

    explicit CurrentCamera(const OrvexMap& map)
        : _viewName(map.viewName()),
          _manager(map.engineInterface()->fetch<bridge::MapCameraManagerProtocol>()) {}

    Target target() const {
        const auto [x, y, height] = _manager->getTargetPoint(_viewName);
        return {MapPoint(MapCoordConverter::fromOrvexToWGS84({x, y})), height};
    }

    double height() const { return _manager->getCameraPosition(_viewName).z; }

    Orientation orientation() const {
        const bridge::EulerAngle angles = _manager->getCameraOrientation(_viewName);
        return {.rotation = angles.z, .tilt = angles.y};
    }

private:
    const std::string& _viewName;
    std::shared_ptr<bridge::MapCameraManagerProtocol> _manager;
};

}  // namespace

CameraUpdate CameraUpdate::make(const OrvexMap& mapView) {
    const CurrentCamera camera(mapView);
    const auto [target, height] = camera.target();
    const auto [rotation, tilt] = camera.orientation();
    return make(CameraPosition(target, height, rotation, tilt));
}

CameraUpdate CameraUpdate::make(const MapPoint& target, const OrvexMap& mapView) {
    const CurrentCamera camera(mapView);
    const double height = camera.height();
    const auto [rotation, tilt] = camera.orientation();
    return make(CameraPosition(target, height, rotation, tilt));
}

CameraUpdate CameraUpdate::make(std::int64_t zoomLevel, const OrvexMap& mapView) {
    return make(CurrentCamera(mapView).target().point, zoomLevel, mapView);
}

CameraUpdate CameraUpdate::make(double rotation, double tilt, const OrvexMap& mapView) {
    const auto [target, height] = CurrentCamera(mapView).target();
    return {CameraPosition(target, height, rotation, tilt), /*orientationOnly=*/true};
}

CameraUpdate CameraUpdate::make(const MapPoint& target, std::int64_t zoomLevel,
                                const OrvexMap& mapView) {
    const auto [rotation, tilt] = CurrentCamera(mapView).orientation();
    return make(target, zoomLevel, rotation, tilt, mapView);
}

CameraUpdate CameraUpdate::make(const MapPoint& target, std::int64_t zoomLevel, double rotation,
                                double tilt, const OrvexMap& mapView) {
    return make(CameraPosition(target, mapView.heightAtLevel(zoomLevel), rotation, tilt));
}

}  // namespace orvex::maps
