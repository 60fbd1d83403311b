#pragma once

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapTrackingManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's manager of the same name, `app::api::MapTrackingManager`
/// (`app/api/map/MapTrackingManager.h`), with the POIs of the view's label layers.
class MapTrackingManager final : public APIManager, public MapTrackingManagerProtocol {
public:
    using APIManager::APIManager;

    void startTrackingPoi(const std::string& poiID, const std::string& layerID,
                          const std::string& viewName) override;
    void setTrackingRoll(bool roll, const std::string& viewName) override;
    void stopTracking(const std::string& viewName) override;
};

}  // namespace orvex::bridge
