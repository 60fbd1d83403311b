/*
 * Keeps a layer's routes by id and holds the two scene layers, for lines and for patterns, that
 * they draw into. Initialization makes the scene layers and a placeholder route; enabling adds the
 * layers to the scene and to the render passes, and disabling undoes this in reverse. A new route
 * enters the map at once and is then handed to the object initializer. `_routes` and `_routeIds`
 * are changed together, and the placeholder answers for ids that have no route.
 */
#include "app/api/route/RouteLayer.h"

#include <atomic>
#include <utility>

#include "app/IAppEngine.h"
#include "app/api/route/Route.h"
#include "common/Log.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "view/IRenderView.h"

namespace orvex::app::api::route {

namespace {

constexpr char kAddRequest[] = "add route";
constexpr char kPatternSuffix[] = "_p";
/// Joins a layer id to the number that makes it unique in a scene.
constexpr char kUniqueSeparator[] = "#route";

// Shared by all route layers, whatever their view, so that each draws a different number.
std::atomic<std::uint32_t> gUniqueLayer{0};

}  // namespace

RouteLayer::RouteLayer(IAppEngine* engine, view::IRenderView* view, const RouteLayerData& data)
    : ApiObjectBase(engine, view, data.id),
      _name(data.id),
      _zOrder(data.zOrder),
      _objectInitializer(engine, [this](const std::string& id) {
          // Both containers lose the id, or `addRoute` would go on treating it as taken.
          _routes.erase(id);
          _routeIds.erase(id);
      }) {}

RouteLayer::~RouteLayer() = default;

std::string RouteLayer::_sceneLayerId(const std::string& id) const {
    // The scene keeps its layers by id, so a route layer named like another layer of the view
    // gets a name of its own there.
    const scene::ISceneManager& scene = *_renderView->getSceneManager();
    // Both names must be free. If `a` or `a_p` is taken and the counter is at 0, the line layer
    // becomes `a#route1` and the pattern layer `a#route1_p`.
    if (!scene.getLayer(id) && !scene.getLayer(id + kPatternSuffix)) {
        return id;
    }
    return id + kUniqueSeparator + std::to_string(++gUniqueLayer);
}

void RouteLayer::_doInitialize() {
    const std::string id = _sceneLayerId(_name);
    _lineLayer = scene::factory::LayerFactory::CreateOrderedLayer(id);
    _patternLayer = scene::factory::LayerFactory::CreateOrderedLayer(id + kPatternSuffix);
    // Route meshes have no bound of their own: what is drawn was cut to the view already.
    for (const auto& layer : {_lineLayer, _patternLayer}) {
        layer->setCheckFrustum(false);
        layer->setEnable(true);
        layer->setVisible(true);
    }
    _placeholder = std::make_shared<Route>(_engine, _renderView, nullptr, RouteData{});
}

bool RouteLayer::_isWhole() const {
    return _lineLayer && _patternLayer && _placeholder;
}

void RouteLayer::_doEnable() {
    // A layer whose initialization ran out of memory shows nothing.
    if (!_isWhole()) {
        return;
    }
    scene::ISceneManager& scene = *_renderView->getSceneManager();
    scene.addLayer(_lineLayer, false);
    scene.addLayer(_patternLayer, false);
    const auto& passes = _renderView->getEffectTechnique()->getPasses(std::string(VectorPass));
    // Lines go to the first vector pass and patterns to the second, both at the layer's z-order.
    // With a single pass the patterns are listed in none.
    if (!passes.empty()) {
        passes[0]->addLayerInfo({_lineLayer->getId(), _zOrder});
    }
    if (passes.size() >= 2) {
        passes[1]->addLayerInfo({_patternLayer->getId(), _zOrder});
    }
}

void RouteLayer::_doDisable() {
    if (!_isWhole()) {
        return;
    }
    const auto& passes = _renderView->getEffectTechnique()->getPasses(std::string(VectorPass));
    if (!passes.empty()) {
        passes[0]->removeLayerInfo(_lineLayer->getId());
    }
    if (passes.size() >= 2) {
        passes[1]->removeLayerInfo(_patternLayer->getId());
    }
    scene::ISceneManager& scene = *_renderView->getSceneManager();
    scene.removeLayer(_lineLayer);
    scene.removeLayer(_patternLayer);
}

void RouteLayer::_doRelease() {
    // Routes go first, while the scene layers that they reach through their raw pointer to this
    // layer still exist.
    clearAllRoutes();
    // Only what an initialization cut short by a want of memory made.
    for (auto* layer : {&_lineLayer, &_patternLayer}) {
        if (const auto made = std::exchange(*layer, nullptr)) {
            made->release();
        }
    }
    _placeholder.reset();
}

void RouteLayer::setVisible(bool visible) {
    if (!_isWhole()) {
        return;
    }
    // The patterns go with their lines.
    _lineLayer->setVisible(visible);
    _patternLayer->setVisible(visible);
    _engine->needDrawing();
}

// Only the line layer is asked, as `setVisible` changes both alike. False before initialization.
bool RouteLayer::isVisible() const {
    return _lineLayer && _lineLayer->getVisible();
}

std::shared_ptr<IRoute> RouteLayer::addRoute(RouteData data, Completion completion) {
    if (!_isWhole()) {
        return _placeholder;
    }
    // A taken id keeps its route, and the new data is dropped.
    if (_routeIds.contains(data.id)) {
        common::log2Warn(common::kCoreTag, "A route shape with the same ID( %s ) already exists.",
                         data.id.c_str());
        const auto found = _routes.find(data.id);
        return found != _routes.end() ? std::shared_ptr<IRoute>(found->second)
                                      : std::shared_ptr<IRoute>(_placeholder);
    }
    auto route = std::make_shared<Route>(_engine, _renderView, this, data);
    // Taken together, so that what memory is too short for leaves the id free.
    _routeIds.insert(data.id);
    try {
        // The route is in the map before its initialization, so `getRoute` finds it already. If
        // either step throws, both entries are undone before the exception goes on, and the same
        // id can be added again.
        _routes[data.id] = route;
        _objectInitializer.initializeObject(&_routes, route, kAddRequest, std::move(completion));
    } catch (...) {
        _routes.erase(data.id);
        _routeIds.erase(data.id);
        throw;
    }
    return route;
}

std::shared_ptr<IRoute> RouteLayer::getRoute(const std::string& id) const {
    const auto found = _routes.find(id);
    return found != _routes.end() ? std::shared_ptr<IRoute>(found->second)
                                  : std::shared_ptr<IRoute>(_placeholder);
}

void RouteLayer::removeRoute(const std::string& id, Completion completion) {
    if (const auto found = _routes.find(id); found != _routes.end()) {
        // This copy keeps the route alive once its map entry is gone. The entry goes first, so a
        // lookup during the release no longer finds the route.
        const std::shared_ptr<Route> route = found->second;
        _routes.erase(found);
        _routeIds.erase(id);
        route->release();
    }
    // Runs for an unknown id as well.
    if (completion) {
        completion();
    }
}

void RouteLayer::clearAllRoutes() {
    // Pending initializations are cancelled before their routes are released.
    _objectInitializer.cancelAll();
    // The map is emptied first, so the releases below walk a local copy that a call back into this
    // layer cannot change.
    const auto routes = std::exchange(_routes, {});
    _routeIds.clear();
    for (const auto& [id, route] : routes) {
        route->release();
    }
    if (_engine) {
        _engine->needDrawing();
    }
}

}  // namespace orvex::app::api::route
