#pragma once

#include <string>

#include "math/Fwd.h"

namespace orvex::scene::layer {

/// The face that a zone layer shows to the host. A zone is an area with detail views of its own,
/// such as a building and its floors. The layer dispatches `event::ZoneLayerEvent`s.
class IZoneLayer {
public:
    virtual ~IZoneLayer() = default;

    /// Chooses the detail that the zone opens with when it next comes into view.
    virtual void setLastestDetailId(const std::string& zoneId, const std::string& detailId) = 0;

    /// Scales, about the middle of the view, the part of the screen in which a zone counts as seen
    /// at `level`. A level that the terrain does not have is ignored.
    virtual void setZoneScale(int level, const math::Vector2d& scale) = 0;
};

/// The face of the layer that shows one detail of the zone in view.
class IDetailZoneLayer {
public:
    virtual ~IDetailZoneLayer() = default;

    /// Switches to `detailId`, if `zoneId` is the zone in view.
    virtual void setDetailZoneId(const std::string& zoneId, const std::string& detailId) = 0;
};

}  // namespace orvex::scene::layer
