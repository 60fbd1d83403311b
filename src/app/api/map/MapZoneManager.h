#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/api/ApiManagerBase.h"
#include "math/Fwd.h"

namespace orvex::scene::layer {
class IDetailZoneLayer;
class IZoneLayer;
}  // namespace orvex::scene::layer

namespace orvex::app::config {

/// A zone layer and the layer that shows its details. A document may leave out either.
struct ZoneGroup {
    std::shared_ptr<scene::layer::IZoneLayer> zoneLayer;
    std::shared_ptr<scene::layer::IDetailZoneLayer> detailZoneLayer;
};

/// By the id of the zone layer.
using ZoneGroups = std::map<std::string, ZoneGroup>;

}  // namespace orvex::app::config

namespace orvex::app::api {

/// Passes the host's choices on to the zone layers of the overlays. Unknown groups are ignored.
class MapZoneManager final : public NamedApiManager<MapZoneManager> {
public:
    static constexpr std::string_view _Name = "map_zone_manager";
    using NamedApiManager::NamedApiManager;

    /// For the view manager, at every change of configuration.
    void setZoneGroups(config::ZoneGroups groups) { _groups = std::move(groups); }

    /// Shows one detail of a zone, such as a floor: now if the zone is in view, else when it is.
    void setDetailZone(const std::string& group, const std::string& zoneId,
                       const std::string& detailId);

    /// Scales the part of the screen in which a zone counts as seen at `level`.
    void setZoneBoundScale(const std::string& group, int level, const math::Vector2d& scale);

private:
    config::ZoneGroups _groups;
};

}  // namespace orvex::app::api
