#pragma once

#include <string>
#include <string_view>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// Keeps a POI of a label layer at the middle of a map.
class MapTrackingManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapTrackingManagerProtocol";

    /// Follows that POI instead of any other. A POI that the layer lacks is not followed.
    virtual void startTrackingPoi(const std::string& poiID, const std::string& layerID,
                                  const std::string& viewName) = 0;
    /// Whether the map turns with the POI. It holds across stops and starts.
    virtual void setTrackingRoll(bool roll, const std::string& viewName) = 0;
    virtual void stopTracking(const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
