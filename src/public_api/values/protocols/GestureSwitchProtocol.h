#pragma once

#include <orvex/maps/Types.h>

#include <string>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// What the managers of map gestures and of panorama gestures have in common.
class GestureSwitchProtocol : public ManagerProtocol {
public:
    /// The protocols that derive from this one.
    static constexpr std::string_view kMapName = "MapMultitouchNavigationManagerProtocol";
    static constexpr std::string_view kPanoramaName = "PanoramaManagerProtocol";

    virtual void setGestureEnable(bool enable, maps::GestureType gestureType,
                                  const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
