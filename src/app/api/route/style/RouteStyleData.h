#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/Color.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::app::api::route::style {

/// The look of a route from one level on. Widths are screen points.
struct RouteUnitStyleData {
    float width = 1.0f;
    image::Color color{0xFFFFFFFFu};
    /// On each side of the line.
    float strokeWidth = 0.0f;
    image::Color strokeColor{0xFFFFFF00u};
    /// Into the set's patterns; negative for none, and past the end for the last.
    std::int32_t patternIndex = -1;
};

struct RouteStyleData {
    /// The zoom level from which the entry applies.
    std::int32_t level = 0;
    RouteUnitStyleData unit;
};

/// An image repeated along a route.
struct PatternData {
    std::shared_ptr<image::ImageData> pattern;
    /// The gap between two images, in screen points.
    float distance = 0.0f;
    /// Drawn once, half way along, over the pattern; may be empty.
    std::shared_ptr<image::ImageData> symbol;
    /// An image is centred on the route's start, or its end.
    bool pinStart = false;
    bool pinEnd = false;
};

/// A set of route looks. A stretch of a route names one of `styles` by its place.
struct RouteMultiStyleDatas {
    /// Unique within a view.
    std::string id;
    std::vector<PatternData> patterns;
    /// Each in any order of level; ties keep their order.
    std::vector<std::vector<RouteStyleData>> styles;
};

/// A set with one look and no patterns.
struct RouteStyleDatas {
    std::string id;
    std::vector<RouteStyleData> styles;
    /// Not read.
    std::vector<PatternData> patterns;
};

}  // namespace orvex::app::api::route::style
