/*
 * Keeps the tables of route layers and their routes, and passes each change on to the route
 * manager behind the bridge. RouteManager holds layers by ID, a layer holds its routes by ID, and
 * a Route is a handle that finds the bridge again through its weak view on each call. An addition
 * enters its table before the bridge is called and is taken out again on failure, while a removal
 * leaves the table only after the bridge call has passed. The map is held weakly throughout, so a
 * layer or route may outlive it and then sends nothing.
 */
#include <orvex/maps/OrvexMap.h>
#include <orvex/maps/Route.h>

#include <algorithm>
#include <limits>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapRouteManagerProtocol.h"

namespace orvex::maps {

namespace {

constexpr char kAutomaticPrefix[] = "agr";

/// The bridge carries orders in 32 bits.
std::int32_t ToOrder(std::int64_t zOrder) {
    // Clamping comes before the cast because the cast alone would wrap: 3000000000 would turn into
    // -1294967296 and sink to the bottom, where clamping gives 2147483647 and keeps it on top.
    // Distinct orders beyond the limit become equal.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(zOrder, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

/// `callback`, silent once `map` has gone.
RouteLayer::Callback WhileMapLives(std::weak_ptr<OrvexMap> map, RouteLayer::Callback callback) {
    // An empty callback stays empty. Wrapped, it would look set to whoever tests it and then call
    // nothing.
    if (!callback) {
        return {};
    }
    // Expiry is tested when the callback runs, not when it is wrapped, and the weak pointer does
    // not keep the map alive until then.
    return [map = std::move(map), callback = std::move(callback)] {
        if (!map.expired()) {
            callback();
        }
    };
}

}  // namespace

bool RouteOptions::isValid() const {
    // One drawable segment is enough: segments of 1 and 3 points pass, segments of 1 and 1 do not,
    // and neither does an empty list.
    return std::ranges::any_of(
        segments, [](const RouteSegment& segment) { return segment.points.size() >= 2; });
}

RouteStyleSet::RouteStyleSet(std::string styleID, std::vector<RouteStyle> styles)
    : _styleSetID(std::move(styleID)) {
    // The list was taken by value, so its styles can be moved out without touching the caller's.
    for (RouteStyle& style : styles) {
        addStyle(std::move(style));
    }
}

Route::Route(std::string routeID, std::string layerID)
    : _routeID(std::move(routeID)), _layerID(std::move(layerID)) {}

// Fills viewName only when the view is still there, so callers must test the returned manager
// before they use the name.
std::shared_ptr<bridge::MapRouteManagerProtocol> Route::_manager(std::string* viewName) const {
    const auto view = _view.lock();
    if (!view) {
        return nullptr;
    }
    *viewName = view->viewName();
    return view->engineInterface()->fetch<bridge::MapRouteManagerProtocol>();
}

void Route::show() {
    detail::DoOrDrop("Route::show", [&] {
        std::string viewName;
        if (const auto manager = _manager(&viewName)) {
            manager->showRoutes({_routeID}, _layerID, viewName);
        }
    });
}

void Route::hide() {
    detail::DoOrDrop("Route::hide", [&] {
        std::string viewName;
        if (const auto manager = _manager(&viewName)) {
            manager->hideRoutes({_routeID}, _layerID, viewName);
        }
    });
}

bool Route::isShow() const {
    return detail::AnswerOr(
        "Route::isShow",
        [&]() -> bool {
            std::string viewName;
            const auto manager = _manager(&viewName);
            return manager && manager->getRouteIsShow(_routeID, _layerID, viewName);
        },
        bool());
}

void Route::changeStyleAndData(const std::string& styleID,
                               const std::vector<RouteSegment>& segments) {
    detail::DoOrDrop("Route::changeStyleAndData", [&] {
        std::string viewName;
        if (const auto manager = _manager(&viewName)) {
            manager->changeRouteStyle(styleID, segments, _routeID, _layerID, viewName);
        }
    });
}

std::int64_t Route::zOrder() const {
    return detail::AnswerOr(
        "Route::zOrder",
        [&]() -> std::int64_t {
            std::string viewName;
            const auto manager = _manager(&viewName);
            // 0 also stands for a route whose view or manager is missing, so it does not prove
            // that the route lies at order 0.
            return manager ? manager->getRouteZOrder(_routeID, _layerID, viewName) : 0;
        },
        std::int64_t());
}

void Route::setZOrder(std::int64_t zOrder) {
    detail::DoOrDrop("Route::setZOrder", [&] {
        std::string viewName;
        if (const auto manager = _manager(&viewName)) {
            // Goes through ToOrder, as in addRoute, so that an order means the same whether given
            // at creation or later.
            manager->setRouteZOrder(_routeID, ToOrder(zOrder), _layerID, viewName);
        }
    });
}

// A new layer has neither map nor manager. Until attach() is called, _viewName() answers nothing
// and the layer sends nothing.
RouteLayer::RouteLayer(std::string layerID, std::int64_t zOrder)
    : _layerID(std::move(layerID)), _zOrder(zOrder) {}

void RouteLayer::attach(std::weak_ptr<OrvexMap> map,
                        std::shared_ptr<bridge::MapRouteManagerProtocol> manager) {
    _map = std::move(map);
    _manager = std::move(manager);
}

// Resetting the map is enough to silence the layer, although _manager stays set, because each send
// here first needs a name from _viewName().
void RouteLayer::detach() {
    _routes.clear();
    _map.reset();
}

// A name in the answer also proves that _manager is set. The methods below rely on this and use
// _manager without a test of their own, so both checks must stay together.
std::optional<std::string> RouteLayer::_viewName() const {
    const auto map = _map.lock();
    if (!map || !_manager) {
        return std::nullopt;
    }
    return map->viewName();
}

std::string RouteLayer::_nextRouteID() {
    std::string candidate;
    do {
        // The counter moves on with each try, taken or not. With layer ID "main" and _idNum at 3,
        // "agrmain3" is tried first, and if a caller has already used that ID, "agrmain4" follows.
        // The number of a removed route is not handed out again.
        candidate = kAutomaticPrefix + _layerID + std::to_string(_idNum++);
    } while (_routes.contains(candidate));
    return candidate;
}

// Both refusals tell the callback null before returning null, so a caller that listens only to the
// callback still hears of them. Neither touches the table.
std::shared_ptr<Route> RouteLayer::addRoute(const RouteOptions& option, AddCallback callback) {
    if (!option.isValid()) {
        detail::WarnRefused("Invalid RouteSegment.");
        if (callback) {
            callback(nullptr);
        }
        return nullptr;
    }
    // Only an ID chosen by the caller can collide here, since _nextRouteID() skips the ones in the
    // table. The route already there is kept, not replaced.
    if (option.routeID && _routes.contains(*option.routeID)) {
        detail::WarnRefused("Route ID already exists.");
        if (callback) {
            callback(nullptr);
        }
        return nullptr;
    }
    // Declared outside the lambdas because the failure handler at the end needs it to take the
    // entry back out.
    std::string routeID;
    return detail::AnswerOrNone(
        "addRoute",
        [&] {
            routeID = option.routeID ? *option.routeID : _nextRouteID();
            const auto route = std::make_shared<Route>(routeID, _layerID);
            route->setView(_map);
            // Entered before the bridge is called, because the completion passed to OnBuilt works
            // on this same table.
            _routes[routeID] = route;

            // Without a map or manager the route is still kept and returned, but no build is sent
            // and the callback is not called.
            const auto viewName = _viewName();
            if (!viewName) {
                return route;
            }
            // Stays empty when there is no callback, so that the wrapper never calls an empty one.
            AddCallback heard;
            if (callback) {
                heard = [map = _map, callback = std::move(callback)](const auto& made) {
                    // Nothing is heard of a map that has gone.
                    if (!map.expired()) {
                        callback(made);
                    }
                };
            }
            // A route whose build failed leaves the table, so that its id makes it again.
            _manager->createRoute(
                routeID, option.styleID, ToOrder(option.zOrder), option.segments, _layerID,
                detail::OnBuilt(weak_from_this(), &RouteLayer::_routes, route, routeID,
                                std::move(heard), [](Route& unbuilt) { unbuilt.setView({}); }),
                *viewName);
            return route;
        },
        [&] { _routes.erase(routeID); }, std::shared_ptr<Route>());
}

// An unknown ID ends the call at once, without a message to the bridge or a call of the callback.
void RouteLayer::removeRoute(const std::string& routeID, Callback callback) {
    const auto found = _routes.find(routeID);
    if (found == _routes.end()) {
        return;
    }
    // Where the removal could not be sent, the layer keeps the route, to be removed again.
    if (detail::Passed("removeRoute", [&] {
            if (const auto viewName = _viewName()) {
                _manager->removeRoutes({routeID}, _layerID,
                                       WhileMapLives(_map, std::move(callback)), *viewName);
            }
        })) {
        // Callers may still hold the route. With its view gone, _manager() gives null and the
        // handle's calls send nothing. This must come before the erase, which makes found
        // unusable.
        found->second->setView({});
        _routes.erase(found);
    }
}

void RouteLayer::removeRoutes(const std::vector<std::string>& routeIDs, Callback callback) {
    // Filled inside the guarded step but declared outside, since the loop below must drop exactly
    // the IDs that were sent.
    std::vector<std::string> removed;
    if (detail::Passed("removeRoutes", [&] {
            removed = detail::HeldOnce(_routes, routeIDs);
            if (const auto viewName = _viewName()) {
                _manager->removeRoutes(removed, _layerID, WhileMapLives(_map, std::move(callback)),
                                       *viewName);
            }
        })) {
        for (const std::string& id : removed) {
            // Looked up afresh for each ID, as the list holds only names. An ID no longer in the
            // table is passed over.
            if (const auto found = _routes.find(id); found != _routes.end()) {
                found->second->setView({});
                _routes.erase(found);
            }
        }
    }
}

void RouteLayer::showRoutes(const std::vector<std::string>& routeIDs) {
    detail::DoOrDrop("RouteLayer::showRoutes", [&] {
        std::vector<std::string> held;
        // Drops IDs this layer does not hold, but keeps order and repeats: with only "a" held,
        // {"a", "x", "a"} sends {"a", "a"}.
        std::ranges::copy_if(routeIDs, std::back_inserter(held),
                             [this](const std::string& id) { return _routes.contains(id); });
        if (const auto viewName = _viewName()) {
            _manager->showRoutes(held, _layerID, *viewName);
        }
    });
}

void RouteLayer::hideRoutes(const std::vector<std::string>& routeIDs) {
    detail::DoOrDrop("RouteLayer::hideRoutes", [&] {
        std::vector<std::string> held;
        std::ranges::copy_if(routeIDs, std::back_inserter(held),
                             [this](const std::string& id) { return _routes.contains(id); });
        if (const auto viewName = _viewName()) {
            _manager->hideRoutes(held, _layerID, *viewName);
        }
    });
}

std::shared_ptr<Route> RouteLayer::getRoute(const std::string& routeID) const {
    const auto found = _routes.find(routeID);
    return found != _routes.end() ? found->second : nullptr;
}

// Unknown IDs are left out without a mark, so the result can be shorter than the request and
// positions need not match. If none is found the answer is nullopt, not an empty list.
std::optional<std::vector<std::shared_ptr<Route>>> RouteLayer::getRoutes(
    const std::vector<std::string>& routeIDs) const {
    return detail::AnswerOr(
        "RouteLayer::getRoutes",
        [&]() -> std::optional<std::vector<std::shared_ptr<Route>>> {
            std::vector<std::shared_ptr<Route>> found;
            for (const std::string& id : routeIDs) {
                if (auto route = getRoute(id)) {
                    found.push_back(std::move(route));
                }
            }
            if (found.empty()) {
                return std::nullopt;
            }
            return found;
        },
        std::optional<std::vector<std::shared_ptr<Route>>>());
}

std::vector<std::shared_ptr<Route>> RouteLayer::getAllRoutes() const {
    return detail::AllOf("getAllRoutes", _routes);
}

void RouteLayer::clearAllRoutes() {
    // The table is emptied only once this step has passed, so that a failed clear can be tried
    // again with the routes still listed.
    if (detail::Passed("clearAllRoutes", [&] {
            if (const auto viewName = _viewName()) {
                _manager->clearAllRoutes(_layerID, *viewName);
            }
        })) {
        _routes.clear();
    }
}

bool RouteLayer::visible() const {
    return detail::AnswerOr(
        "RouteLayer::visible",
        [&]() -> bool {
            const auto viewName = _viewName();
            return viewName && _manager->getLayerVisible(_layerID, *viewName);
        },
        bool());
}

void RouteLayer::setVisible(bool visible) {
    detail::DoOrDrop("RouteLayer::setVisible", [&] {
        if (const auto viewName = _viewName()) {
            _manager->setLayerVisible(visible, _layerID, *viewName);
        }
    });
}

RouteManager::RouteManager(const std::shared_ptr<OrvexMap>& view,
                           std::shared_ptr<bridge::MapRouteManagerProtocol> manager)
    : _view(view), _manager(std::move(manager)) {}

void RouteManager::addRouteStyleSet(const RouteStyleSet& styleSet) {
    detail::DoOrDrop("addRouteStyleSet", [&] {
        const auto view = _view.lock();
        if (view && _manager) {
            _manager->createRouteStyleSet(styleSet.styles(), styleSet.patterns(),
                                          styleSet.styleSetID(), view->viewName());
        }
    });
}

std::shared_ptr<RouteLayer> RouteManager::addRouteLayer(const std::string& layerID,
                                                        std::int64_t zOrder) {
    // An existing layer is handed back as it is, and the zOrder given here is ignored. This
    // differs from addRoute, which answers null for an ID in use.
    if (const auto found = _layers.find(layerID); found != _layers.end()) {
        detail::WarnRefused("RouteLayer ", layerID, " already exists.");
        return found->second;
    }
    return detail::AnswerOrNone(
        "addRouteLayer",
        [&] {
            auto layer = std::make_shared<RouteLayer>(layerID, zOrder);
            // Attached before it is listed or announced, so the layer can already reach the map
            // when anyone gets hold of it.
            layer->attach(_view, _manager);
            _layers[layerID] = layer;
            if (const auto view = _view.lock(); view && _manager) {
                // The layer was given the full 64-bit order, while the bridge gets the clamped
                // one. The completion has only a weak pointer to this manager, so a pending
                // creation does not keep it alive.
                _manager->createRouteLayer(
                    layerID, ToOrder(zOrder), view->viewName(),
                    detail::OnMade(weak_from_this(), &RouteManager::_layers, layer, layerID,
                                   [](RouteLayer& made) { made.detach(); }));
            }
            return layer;
        },
        [&] {
            // The failure may have come before the layer was listed, hence the lookup instead of a
            // plain access.
            if (const auto found = _layers.find(layerID); found != _layers.end()) {
                found->second->detach();
                _layers.erase(found);
            }
        },
        std::shared_ptr<RouteLayer>());
}

std::shared_ptr<RouteLayer> RouteManager::getRouteLayer(const std::string& layerID) const {
    const auto found = _layers.find(layerID);
    return found != _layers.end() ? found->second : nullptr;
}

void RouteManager::removeRouteLayer(const std::string& layerID) {
    const auto found = _layers.find(layerID);
    if (found == _layers.end()) {
        return;
    }
    // Where the removal could not be sent, the manager keeps the layer, to be removed again.
    if (!detail::Passed("removeRouteLayer", [&] {
            if (const auto view = _view.lock(); view && _manager) {
                _manager->removeRouteLayer(layerID, view->viewName());
            }
        })) {
        return;
    }
    // Copied out first, because the erase destroys the table's own pointer and detach() still
    // needs the layer.
    const auto layer = found->second;
    _layers.erase(found);
    layer->detach();
}

void RouteManager::dispose() {
    // Each layer is detached before the table lets go, since callers may still hold one. Nothing
    // is sent to the bridge here, and with _view reset, layers added later are not announced
    // either.
    for (const auto& [id, layer] : _layers) {
        layer->detach();
    }
    _layers.clear();
    _view.reset();
}

}  // namespace orvex::maps
