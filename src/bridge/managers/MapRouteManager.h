/*
 * Declares the bridge class through which the host creates, styles, shows, orders and removes
 * routes, grouped in layers, in a view chosen by name. The overrides implement the host's
 * protocol, while getRoute is an addition of the class that hands out the engine's own object and
 * serves the reads of single routes.
 */
#pragma once

#include <memory>

#include "bridge/APIManager.h"
#include "public_api/values/protocols/MapRouteManagerProtocol.h"

namespace orvex::app::api::route {
// A declaration is enough, since only a shared_ptr to the type appears below. Code that calls
// methods on the route needs the engine's header.
class IRoute;
}

namespace orvex::bridge {

/// Drives the engine's route manager of each view.
/// Its namesake in the engine is `app::api::MapRouteManager` (`app/api/route/MapRouteManager.h`).
class MapRouteManager final : public APIManager, public MapRouteManagerProtocol {
public:
    using APIManager::APIManager;

    /// The engine's route, or its placeholder; null only for a view that is not there.
    std::shared_ptr<app::api::route::IRoute> getRoute(const std::string& routeID,
                                                      const std::string& layerID,
                                                      const std::string& viewName);

    void createRouteLayer(const std::string& layerID, std::int32_t zOrder,
                          const std::string& viewName, Made made) override;
    void removeRouteLayer(const std::string& layerID, const std::string& viewName) override;
    void setLayerVisible(bool visible, const std::string& layerID,
                         const std::string& viewName) override;
    bool getLayerVisible(const std::string& layerID, const std::string& viewName) override;
    // Pictures and colours are converted before this returns, so the host may change or release
    // its lists afterwards.
    void createRouteStyleSet(const std::vector<maps::RouteStyle>& styles,
                             const std::vector<maps::RoutePattern>& patterns,
                             const std::string& styleSetID, const std::string& viewName) override;
    void changeRouteStyle(const std::string& styleID, const std::vector<maps::RouteSegment>& data,
                          const std::string& routeID, const std::string& layerID,
                          const std::string& viewName) override;
    // `completion` may be empty. Otherwise it receives true if the route is initialized when the
    // build ends, and it is called at most once. An id already in use is answered at once, from
    // the state of the route held there.
    void createRoute(const std::string& routeID, const std::string& styleID, std::int32_t zOrder,
                     const std::vector<maps::RouteSegment>& segments, const std::string& layerID,
                     Built completion, const std::string& viewName) override;
    // `callback` may be empty; it is shared by the removals of all the ids given.
    void removeRoutes(const std::vector<std::string>& routeIDs, const std::string& layerID,
                      Callback callback, const std::string& viewName) override;
    void clearAllRoutes(const std::string& layerID, const std::string& viewName) override;
    void showRoutes(const std::vector<std::string>& routeIDs, const std::string& layerID,
                    const std::string& viewName) override;
    void hideRoutes(const std::vector<std::string>& routeIDs, const std::string& layerID,
                    const std::string& viewName) override;
    bool getRouteIsShow(const std::string& routeID, const std::string& layerID,
                        const std::string& viewName) override;
    void setRouteZOrder(const std::string& routeID, std::int32_t zOrder, const std::string& layerID,
                        const std::string& viewName) override;
    // Gives 0 when the view is not there.
    std::int32_t getRouteZOrder(const std::string& routeID, const std::string& layerID,
                                const std::string& viewName) override;
};

}  // namespace orvex::bridge
