#pragma once

#include <string>

#include "base/event/Event.h"
#include "base/toolkit/Rectangle.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api {

/// What every new view needs.
struct RenderViewData {
    std::string name;  ///< Unique within the engine.
    base::toolkit::RectangleI viewport = base::toolkit::RectangleI::Zero();
    /// Web Mercator metres, and the height.
    math::Vector3d cameraPosition{14140652.017, 4508743.802, 1500.0};
    /// Told whenever a configuration has been applied, or could not be. Either may be null.
    base::event::EventListener viewInfoChanged;
    base::event::EventListener viewInfoFailed;
};

/// Which configuration a map asks the service for.
struct MapViewData {
    std::string viewType = "map";
    std::string appName = "orvexmap";
    bool useServiceAddress = true;         ///< False asks the development endpoint.
    std::string viewInfoName = "default";  ///< The first style key.
};

/// Describes a new map view.
struct ViewData : RenderViewData, MapViewData {};

/// Describes a new panorama view.
struct ViewCreateData : RenderViewData {
    enum class PanoramaKind { Wayscape = 0, Other = 1 };

    PanoramaKind panoramaKind = PanoramaKind::Wayscape;
    std::string panoramaAppName = "orvex_wayscape";
    std::string mapAppName = "orvexmap";  ///< Of the map that accompanies the panorama.
    bool useServiceAddress = true;
    std::string viewInfoName = "default";
};

}  // namespace orvex::app::api
