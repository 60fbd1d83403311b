#pragma once

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapMultitouchNavigationManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's manager of the same name. A gesture that it does not know changes nothing.
/// Its namesake in the engine is `app::api::MapMultitouchNavigationManager`
/// (`app/api/map/MapMultitouchNavigationManager.h`).
class MapMultitouchNavigationManager final : public APIManager,
                                             public MapMultitouchNavigationManagerProtocol {
public:
    using APIManager::APIManager;

    void setGestureEnable(bool enable, maps::GestureType gestureType,
                          const std::string& viewName) override;
    void enableFixedCenterPoint(maps::GestureType gestureType,
                                const std::string& viewName) override;
    void disableFixedCenterPoint(maps::GestureType gestureType,
                                 const std::string& viewName) override;

private:
    template <class Operation>
    void _postForGesture(const std::string& viewName, Operation operation,
                         maps::GestureType gestureType) const;
};

}  // namespace orvex::bridge
