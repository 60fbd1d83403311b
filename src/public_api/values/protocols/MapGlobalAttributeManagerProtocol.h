#pragma once

#include <string>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// What applies to everything in a map.
class MapGlobalAttributeManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapGlobalAttributeManagerProtocol";

    /// The factor on the height of buildings, kept between 0.01 and 1.
    virtual void setBuildingScale(float scale, const std::string& viewName) = 0;
    virtual float getBuildingScale(const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
