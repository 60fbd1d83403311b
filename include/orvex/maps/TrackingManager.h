#pragma once

#include <memory>

namespace orvex::bridge {
class EngineInterfaceProtocol;
class MapTrackingManagerProtocol;
}  // namespace orvex::bridge

namespace orvex::maps {

class OrvexMap;
class Poi;

/// Keeps one POI of a label layer at the middle of the map while it moves: the camera follows it
/// at the height and tilt that the user gives it, zooms and turns pivot about it, and a pan pauses
/// the following until the map comes to rest. Get it from `OrvexMap::getTrackingManager`. UI
/// thread only.
class TrackingManager final {
public:
    /// For the framework's own use: each map makes one.
    TrackingManager(const std::shared_ptr<OrvexMap>& view,
                    const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);
    ~TrackingManager();

    TrackingManager(const TrackingManager&) = delete;
    TrackingManager& operator=(const TrackingManager&) = delete;

    /// While it tracks one POI, it takes no other: stop first.
    void startTrackingPoi(const std::shared_ptr<Poi>& poi);
    void stopTracking();

    /// What this manager was told: the engine may have let go of a POI that was removed.
    bool isTracking() const { return _isTracking; }

    /// Whether the map turns with the POI. The engine is told every time, even of the same value.
    bool isTrackingRoll() const { return _isTrackingRoll; }
    void setIsTrackingRoll(bool roll);

    /// For the framework's own use: the map lets go of it when it goes.
    void dispose();

private:
    std::weak_ptr<OrvexMap> _view;
    const std::shared_ptr<bridge::MapTrackingManagerProtocol> _manager;
    bool _isTrackingRoll = false;
    bool _isTracking = false;
};

}  // namespace orvex::maps
