#include "public_api/views/LanInterface.h"

namespace orvex::maps {

std::shared_ptr<OrvexMap> LanInterface::createMapviewWithName(
    const std::string& viewName, const Rect& rect,
    const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface) {
    auto map = std::make_shared<OrvexMap>(viewName, rect, engineInterface);
    map->_attach();
    return map;
}

std::shared_ptr<Wayscape> LanInterface::createWayscapeWithName(
    const std::string& viewName, const Rect& rect,
    const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface) {
    return std::make_shared<Wayscape>(viewName, rect, engineInterface);
}

}  // namespace orvex::maps
