#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/algebra/Vector2.h"

namespace orvex::app::api::route {

namespace style {
class IRouteStyle;
}

/// What the host gives for a new route layer.
struct RouteLayerData {
    std::string id;
    /// Among the other route layers of the view; higher draws later.
    std::int32_t zOrder = 0;
};

/// One stretch of a route, drawn in one list of its style.
struct RoutePointsData {
    /// Web Mercator metres.
    std::vector<math::Vector2d> points;
    /// The list of the route's style that draws the stretch; only its low 8 bits are kept.
    std::int32_t styleIndex = 0;
};

/// What the host gives for a new route, or for new geometry of one.
struct RouteData {
    /// Unique within its layer.
    std::string id;
    /// Among the other routes of its layer; higher draws later.
    std::int32_t zOrder = 0;
    std::vector<RoutePointsData> segments;
    std::shared_ptr<style::IRouteStyle> style;
};

}  // namespace orvex::app::api::route
