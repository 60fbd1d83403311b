#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/api/ApiManagerBase.h"
#include "app/api/route/IRouteLayer.h"
#include "app/api/route/style/RouteStyleData.h"

namespace orvex::geometry::style {
class IStylesSet;
}

namespace orvex::app::api {

namespace route {
class RouteLayer;
}
namespace route::style {
class RouteStyle;
}

/// The host's route layers and route styles of one map view. Lookups never fail: an unknown id
/// gives a layer or a style that draws nothing. Frame thread only.
/// The bridge's `MapRouteManager` (`bridge/managers/MapRouteManager.h`) turns the host's calls into
/// calls of this one.
class MapRouteManager final : public NamedApiManager<MapRouteManager> {
public:
    static constexpr std::string_view _Name = "map_route_manager";
    using NamedApiManager::NamedApiManager;
    ~MapRouteManager() override;

    /// A taken id gives the layer that has it, unchanged.
    std::shared_ptr<route::IRouteLayer> addLayer(const route::RouteLayerData& data);
    std::shared_ptr<route::IRouteLayer> getLayer(const std::string& id) const;
    /// Whether a layer of its own holds the id: not the stand-in that `getLayer` finds.
    bool holdsLayer(const std::string& id) const { return _routeLayers.contains(id); }
    void removeLayer(const std::string& id);
    /// Of every layer that the host has added.
    void clearAllRoutes();

    /// A taken id gives the style that has it, unchanged.
    std::shared_ptr<route::style::IRouteStyle> addRouteStyle(
        const route::style::RouteMultiStyleDatas& datas);
    std::shared_ptr<route::style::IRouteStyle> addRouteStyle(
        const route::style::RouteStyleDatas& datas);
    std::shared_ptr<route::style::IRouteStyle> getRouteStyle(const std::string& id) const;
    /// Routes that use the style keep drawing with it.
    void removeRouteStyle(const std::string& id);

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    std::shared_ptr<route::style::IRouteStyle> _addRouteStyle(
        const std::string& id, const route::style::RouteMultiStyleDatas& datas);

    std::map<std::string, std::shared_ptr<route::style::RouteStyle>> _routeStyles;
    std::map<std::string, std::shared_ptr<route::RouteLayer>> _routeLayers;
    std::shared_ptr<route::RouteLayer> _defaultLayer;
    std::shared_ptr<route::style::RouteStyle> _defaultStyle;
    std::shared_ptr<geometry::style::IStylesSet> _stylesSet;
};

}  // namespace orvex::app::api
