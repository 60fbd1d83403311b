#pragma once

#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/Wayscape.h>

#include <memory>
#include <string>

namespace orvex::maps {

/// Makes the public object of a view that the engine has ready.
class LanInterface {
public:
    static std::shared_ptr<OrvexMap> createMapviewWithName(
        const std::string& viewName, const Rect& rect,
        const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);
    static std::shared_ptr<Wayscape> createWayscapeWithName(
        const std::string& viewName, const Rect& rect,
        const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);
};

}  // namespace orvex::maps
