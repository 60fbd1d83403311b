#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/Types.h>

#include <memory>
#include <optional>

#include "public_api/values/GuiDescription.h"

namespace orvex::maps {

/// A callout on a place of the map.
struct InfoWindowDescription : GuiDescription {
    /// A stretched image (non-zero `imageStretch`), or a button; its child holds the content.
    std::shared_ptr<GuiImage> body;
    /// Absent for one transparent pixel at the anchor.
    std::shared_ptr<GuiImage> tail;
    /// The body from the tail, in half-points.
    Point bodyOffset{0, 0};
    /// Absent stands for longitude 0, latitude 0.
    std::optional<MapPoint> position;
};

}  // namespace orvex::maps
