#pragma once

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapGlobalAttributeManagerProtocol.h"

namespace orvex::bridge {

/// Drives the engine's manager of the same name.
/// Its namesake in the engine is `app::api::MapGlobalAttributeManager`
/// (`app/api/map/MapGlobalAttributeManager.h`).
class MapGlobalAttributeManager final : public APIManager,
                                        public MapGlobalAttributeManagerProtocol {
public:
    using APIManager::APIManager;

    void setBuildingScale(float scale, const std::string& viewName) override;
    float getBuildingScale(const std::string& viewName) override;
};

}  // namespace orvex::bridge
