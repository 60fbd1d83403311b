#pragma once

#include <orvex/maps/Route.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// The host's routes. Segments and style sets are converted when they are passed, so a later
/// change of the host's values has no effect.
class MapRouteManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapRouteManagerProtocol";

    /// Runs in the frame in which the engine is done with the request.
    using Callback = std::function<void()>;
    /// Runs in the frame in which the engine is done with a route's build, and tells whether it was
    /// built: one whose build failed (memory ran short) is forgotten by the engine already, so that
    /// the same id makes it again.
    using Built = std::function<void(bool built)>;

    /// Runs in the frame in which the engine has made a layer, and tells whether the engine holds
    /// one under its id: not where it could not be made (memory ran short), which the engine does
    /// not keep, so that the same id makes it again.
    using Made = std::function<void(bool made)>;

    /// A taken ID keeps its layer, and `made` hears true.
    virtual void createRouteLayer(const std::string& layerID, std::int32_t zOrder,
                                  const std::string& viewName, Made made) = 0;
    virtual void removeRouteLayer(const std::string& layerID, const std::string& viewName) = 0;
    virtual void setLayerVisible(bool visible, const std::string& layerID,
                                 const std::string& viewName) = 0;
    virtual bool getLayerVisible(const std::string& layerID, const std::string& viewName) = 0;

    /// A taken ID keeps its set.
    virtual void createRouteStyleSet(const std::vector<maps::RouteStyle>& styles,
                                     const std::vector<maps::RoutePattern>& patterns,
                                     const std::string& styleSetID,
                                     const std::string& viewName) = 0;
    virtual void changeRouteStyle(const std::string& styleID,
                                  const std::vector<maps::RouteSegment>& data,
                                  const std::string& routeID, const std::string& layerID,
                                  const std::string& viewName) = 0;

    /// The route is shown once it exists. `completion` runs once its build has ended, built or not;
    /// at once with false where the engine made nothing (a layer that could not be made, or memory
    /// too short for the command), and with whether that one is built where the id is taken there.
    virtual void createRoute(const std::string& routeID, const std::string& styleID,
                             std::int32_t zOrder, const std::vector<maps::RouteSegment>& segments,
                             const std::string& layerID, Built completion,
                             const std::string& viewName) = 0;
    /// `callback` runs once for each ID.
    virtual void removeRoutes(const std::vector<std::string>& routeIDs, const std::string& layerID,
                              Callback callback, const std::string& viewName) = 0;
    /// Of that layer only.
    virtual void clearAllRoutes(const std::string& layerID, const std::string& viewName) = 0;
    virtual void showRoutes(const std::vector<std::string>& routeIDs, const std::string& layerID,
                            const std::string& viewName) = 0;
    virtual void hideRoutes(const std::vector<std::string>& routeIDs, const std::string& layerID,
                            const std::string& viewName) = 0;
    virtual bool getRouteIsShow(const std::string& routeID, const std::string& layerID,
                                const std::string& viewName) = 0;
    virtual void setRouteZOrder(const std::string& routeID, std::int32_t zOrder,
                                const std::string& layerID, const std::string& viewName) = 0;
    virtual std::int32_t getRouteZOrder(const std::string& routeID, const std::string& layerID,
                                        const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
