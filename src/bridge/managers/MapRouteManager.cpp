/*
 * Carries the host's route calls to the engine's route manager of a named view. Changes are
 * posted, and the lambdas posted copy what they use; reads go through _query and hand a value
 * back. Segments, colours and images are converted before posting, while layers, routes and styles
 * are looked up by id inside the operation. Creating a route takes the most care: a small shared
 * record links the posted operation to the host's completion, so that the host hears of the build
 * at most once.
 */
#include "bridge/managers/MapRouteManager.h"

#include <new>
#include <utility>

#include "app/api/IApiObject.h"
#include "app/api/route/IRoute.h"
#include "app/api/route/IRouteLayer.h"
#include "app/api/route/MapRouteManager.h"
#include "bridge/EngineInterface.h"
#include "public_api/values/OXCoordConverter.h"

namespace orvex::bridge {

namespace {

namespace route = app::api::route;
using Routes = app::api::MapRouteManager;

/// Points in Web Mercator, as the engine takes them.
std::vector<route::RoutePointsData> ToEngine(const std::vector<maps::RouteSegment>& segments) {
    std::vector<route::RoutePointsData> result;
    result.reserve(segments.size());
    for (const maps::RouteSegment& segment : segments) {
        // A segment without points still gets its entry, so the result has as many entries as the
        // input, in the same order: three segments with the second empty give three entries, the
        // second with no points.
        route::RoutePointsData data{.points = {},
                                    .styleIndex = static_cast<std::int32_t>(segment.styleIndex)};
        data.points.reserve(segment.points.size());
        for (const maps::MapPoint& point : segment.points) {
            const maps::GeoCoordinate wgs = point.wgsCoord();
            // Longitude goes first, because x comes from it and y from latitude. Swapping the two
            // would still compile and would put the route in the wrong place.
            data.points.push_back(OXCoordConverter::to3857(wgs.longitude, wgs.latitude));
        }
        result.push_back(std::move(data));
    }
    return result;
}

/// Shared, so that the removals of one call share one.
route::IRouteLayer::Completion Shared(MapRouteManagerProtocol::Callback callback) {
    // An empty callback gives an empty completion rather than a wrapper around nothing, so that
    // callers can still test it before calling.
    if (!callback) {
        return {};
    }
    return
        [shared = std::make_shared<const MapRouteManagerProtocol::Callback>(std::move(callback))] {
            (*shared)();
        };
}

/// What the engine's layer answered for a route being added, and whether the host has heard how its
/// build went.
struct RouteBuild {
    // Weak, so that a completion waiting for the build does not keep the route alive. If a route
    // held its own completion, a shared pointer here would close a cycle and neither would be
    // freed.
    std::weak_ptr<route::IRoute> made;
    // Set by the first call of the completion; later calls find it true and return.
    bool told = false;
};

/// The host's `completion`, told once whether the route in `build` was built, as the engine sees it
/// when its build has ended.
std::function<void()> Telling(std::shared_ptr<RouteBuild> build,
                              MapRouteManagerProtocol::Built completion) {
    // Emptiness is passed along, since calling an empty std::function throws.
    if (!completion) {
        return {};
    }
    return [build = std::move(build), completion = std::move(completion)] {
        // The flag is set before the host's completion runs, so a call that comes back in from
        // within the completion already finds it true.
        if (std::exchange(build->told, true)) {
            return;
        }
        // Locking keeps the route alive while it is examined. If it is gone, or was never stored,
        // the lock gives null, the cast of null gives null, and the host is told false.
        const auto route = build->made.lock();
        const auto* object = dynamic_cast<const app::api::IApiObject*>(route.get());
        completion(object && object->isInitialize());
    };
}

}  // namespace

std::shared_ptr<route::IRoute> MapRouteManager::getRoute(const std::string& routeID,
                                                         const std::string& layerID,
                                                         const std::string& viewName) {
    // The lambda may capture by reference because its result is returned from here, so it has run
    // before the arguments go out of scope.
    return _query<Routes>(
        viewName, [&](Routes& manager) { return manager.getLayer(layerID)->getRoute(routeID); });
}

void MapRouteManager::createRouteLayer(const std::string& layerID, std::int32_t zOrder,
                                       const std::string& viewName, Made made) {
    // The first callable adds the layer, and the second looks it up by id. Its answer therefore
    // tells what the manager holds afterwards, not whether this call was the one that added it.
    _postMaking<Routes>(
        viewName, std::move(made),
        [layer = route::RouteLayerData{layerID, zOrder}](Routes& manager) {
            manager.addLayer(layer);
        },
        [layerID](const Routes& manager) { return manager.holdsLayer(layerID); });
}

void MapRouteManager::removeRouteLayer(const std::string& layerID, const std::string& viewName) {
    _post<Routes>(viewName, &Routes::removeLayer, layerID);
}

void MapRouteManager::setLayerVisible(bool visible, const std::string& layerID,
                                      const std::string& viewName) {
    _post<Routes>(viewName,
                  [=](Routes& manager) { manager.getLayer(layerID)->setVisible(visible); });
}

bool MapRouteManager::getLayerVisible(const std::string& layerID, const std::string& viewName) {
    return _query<Routes>(viewName,
                          [&](Routes& manager) { return manager.getLayer(layerID)->isVisible(); });
}

void MapRouteManager::createRouteStyleSet(const std::vector<maps::RouteStyle>& styles,
                                          const std::vector<maps::RoutePattern>& patterns,
                                          const std::string& styleSetID,
                                          const std::string& viewName) {
    // Comes before the conversion below, so the check is made before any image is touched.
    checkInitialized();
    // Converted now, images included, so that the host may reuse its values at once. A picture
    // that memory is too short for fails the whole set, which the engine would keep under its id
    // without it: nothing is sent, and the same addition makes it once memory is back.
    route::style::RouteMultiStyleDatas datas{.id = styleSetID};
    const auto& appModule = getAppModule();
    // Gives null when there is no app module. The entry is still added to the set, with a null
    // image in it.
    const auto convert = [&](const platform::ImagePtr& image) -> ImageDataPtr {
        return appModule ? appModule->convertImage(image, viewName) : nullptr;
    };
    for (const maps::RoutePattern& pattern : patterns) {
        // Patterns keep the host's order and none is left out, because the levels below pass on
        // their patternIndex unchanged. Skipping an entry would shift those after it. A pattern
        // without a symbol is normal and gets a null one, with no conversion tried.
        datas.patterns.push_back({.pattern = convert(pattern.pattern),
                                  .distance = pattern.distance,
                                  .symbol = pattern.symbol ? convert(pattern.symbol) : nullptr,
                                  .pinStart = pattern.pinStart,
                                  .pinEnd = pattern.pinEnd});
    }
    for (const maps::RouteStyle& style : styles) {
        std::vector<route::style::RouteStyleData> levels;
        levels.reserve(style.styles.size());
        for (const maps::PerLevelRouteStyle& level : style.styles) {
            levels.push_back(
                {.level = static_cast<std::int32_t>(level.level),
                 .unit = {.width = static_cast<float>(level.width),
                          .color = EngineInterface::uiColorToNative(level.color),
                          .strokeWidth = static_cast<float>(level.strokeWidth),
                          .strokeColor = EngineInterface::uiColorToNative(level.strokeColor),
                          .patternIndex = static_cast<std::int32_t>(level.patternIndex)}});
        }
        // One entry is added per style, even for a style without levels, so positions match those
        // in the host's list.
        datas.styles.push_back(std::move(levels));
    }
    _post<Routes>(viewName,
                  [datas = std::move(datas)](Routes& manager) { manager.addRouteStyle(datas); });
}

void MapRouteManager::changeRouteStyle(const std::string& styleID,
                                       const std::vector<maps::RouteSegment>& data,
                                       const std::string& routeID, const std::string& layerID,
                                       const std::string& viewName) {
    checkInitialized();
    // The segments are converted while the lambda is being built, so the host's vector is no
    // longer needed once this call returns. The style has to be looked up inside, where the
    // engine's manager is at hand.
    _post<Routes>(viewName, [=, segments = ToEngine(data)](Routes& manager) {
        manager.getLayer(layerID)->getRoute(routeID)->changeDataAndStyle(
            segments, manager.getRouteStyle(styleID));
    });
}

void MapRouteManager::createRoute(const std::string& routeID, const std::string& styleID,
                                  std::int32_t zOrder,
                                  const std::vector<maps::RouteSegment>& segments,
                                  const std::string& layerID, Built completion,
                                  const std::string& viewName) {
    checkInitialized();
    // Held by both the posted operation, which fills in the route, and the completion, which reads
    // it. It lives as long as either of them does.
    auto build = std::make_shared<RouteBuild>();
    auto ended = Shared(_whileHosted(viewName, Telling(build, std::move(completion))));
    _post<Routes>(viewName, [=, segments = ToEngine(segments)](Routes& manager) {
        const auto layer = manager.getLayer(layerID);
        // The engine answers a route that it does not build now with what it holds under the id, or
        // its placeholder, and keeps no completion for it: the host is told of that one at once.
        const auto held = layer->getRoute(routeID);
        try {
            // If this throws, nothing has been assigned to `made`. The call of `ended` in the
            // handler then finds no route and tells the host false, and the exception goes on to
            // the caller of the operation.
            build->made = layer->addRoute({.id = routeID,
                                           .zOrder = zOrder,
                                           .segments = segments,
                                           .style = manager.getRouteStyle(styleID)},
                                          ended);
        } catch (const std::bad_alloc&) {
            if (ended) {
                ended();
            }
            throw;
        }
        const auto route = build->made.lock();
        // This works because `held` was read before addRoute. Suppose the id already holds route
        // A: `held` is A, the answer is A, and the host is told now. For a new id, `held` is the
        // placeholder and the answer is a new route B, so telling is left to the engine. Read
        // afterwards, `held` would be B too, and the host would be told before the build had
        // ended. Two nulls also compare equal, and the host hears false.
        if (route == held && ended) {
            ended();
        }
        // Routes of the host start shown. A layer that could not be made holds none.
        if (route) {
            // Applies to a route that was already held as well, so creating an id again shows a
            // route that had been hidden.
            route->show();
        }
    });
}

void MapRouteManager::removeRoutes(const std::vector<std::string>& routeIDs,
                                   const std::string& layerID, Callback callback,
                                   const std::string& viewName) {
    // The callback is wrapped once, before posting, and the lambda keeps it until the operation
    // runs.
    _post<Routes>(viewName, [=, completion = Shared(_whileHosted(viewName, std::move(callback)))](
                                Routes& manager) {
        const auto layer = manager.getLayer(layerID);
        for (const std::string& id : routeIDs) {
            // Each removal is given the same completion. With an empty list the loop does not run,
            // and the completion is handed to nobody.
            layer->removeRoute(id, completion);
        }
    });
}

void MapRouteManager::clearAllRoutes(const std::string& layerID, const std::string& viewName) {
    _post<Routes>(viewName, [=](Routes& manager) { manager.getLayer(layerID)->clearAllRoutes(); });
}

void MapRouteManager::showRoutes(const std::vector<std::string>& routeIDs,
                                 const std::string& layerID, const std::string& viewName) {
    _post<Routes>(viewName, [=](Routes& manager) {
        const auto layer = manager.getLayer(layerID);
        for (const std::string& id : routeIDs) {
            layer->getRoute(id)->show();
        }
    });
}

void MapRouteManager::hideRoutes(const std::vector<std::string>& routeIDs,
                                 const std::string& layerID, const std::string& viewName) {
    _post<Routes>(viewName, [=](Routes& manager) {
        const auto layer = manager.getLayer(layerID);
        for (const std::string& id : routeIDs) {
            layer->getRoute(id)->hide();
        }
    });
}

bool MapRouteManager::getRouteIsShow(const std::string& routeID, const std::string& layerID,
                                     const std::string& viewName) {
    const auto route = getRoute(routeID, layerID, viewName);
    // A view that is not there counts as not showing the route.
    return route && route->isShow();
}

void MapRouteManager::setRouteZOrder(const std::string& routeID, std::int32_t zOrder,
                                     const std::string& layerID, const std::string& viewName) {
    _post<Routes>(viewName, [=](Routes& manager) {
        manager.getLayer(layerID)->getRoute(routeID)->setZOrder(zOrder);
    });
}

std::int32_t MapRouteManager::getRouteZOrder(const std::string& routeID, const std::string& layerID,
                                             const std::string& viewName) {
    const auto route = getRoute(routeID, layerID, viewName);
    // 0 also stands for a view that is not there, so a caller cannot tell that case from a route
    // whose order is 0.
    return route ? route->getZOrder() : 0;
}

}  // namespace orvex::bridge
