#pragma once

#include <string>

#include "public_api/values/protocols/GestureSwitchProtocol.h"

namespace orvex::bridge {

/// How gestures drive a map's camera.
class MapMultitouchNavigationManagerProtocol : public GestureSwitchProtocol {
public:
    static constexpr std::string_view kName = kMapName;

    /// Makes the gesture pivot about the view's centre, wherever the fingers are.
    virtual void enableFixedCenterPoint(maps::GestureType gestureType,
                                        const std::string& viewName) = 0;
    virtual void disableFixedCenterPoint(maps::GestureType gestureType,
                                         const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
