/*
 * Keeps the route layers and route styles of a map view in two maps by id. An unknown id, or a new
 * object that cannot be set up, yields a shared default object made at initialization, so callers
 * need no separate failure path while the manager is initialized. Adding an id that is already
 * held returns the existing object and ignores the new data. Enabling and disabling are passed on
 * to the layers in the map.
 */
#include "app/api/route/MapRouteManager.h"

#include <utility>

#include "app/api/route/RouteLayer.h"
#include "app/api/route/style/RouteStyle.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/StyleFactory.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace {

using route::RouteLayer;
using route::style::RouteStyle;

/// The default layer: initialized, never enabled, so that what it holds is never drawn.
constexpr std::int32_t kDefaultLayerOrder = 10000;

}  // namespace

MapRouteManager::~MapRouteManager() = default;

std::shared_ptr<route::IRouteLayer> MapRouteManager::addLayer(const route::RouteLayerData& data) {
    if (const auto found = _routeLayers.find(data.id); found != _routeLayers.end()) {
        return found->second;
    }
    auto layer = std::make_shared<RouteLayer>(_engine, _renderView, data);
    // Not kept where it cannot be made whole: the next call makes it again.
    if (!MakeAndKeep(layer, _routeLayers, data.id)) {
        // Routes added to this fallback are accepted but not drawn.
        return _defaultLayer;
    }
    return layer;
}

std::shared_ptr<route::IRouteLayer> MapRouteManager::getLayer(const std::string& id) const {
    const auto found = _routeLayers.find(id);
    return found != _routeLayers.end() ? found->second : _defaultLayer;
}

void MapRouteManager::removeLayer(const std::string& id) {
    if (const auto found = _routeLayers.find(id); found != _routeLayers.end()) {
        // The copy keeps the layer alive past the erase. Erasing before the release means that a
        // lookup made during the release no longer finds it.
        const auto layer = found->second;
        _routeLayers.erase(found);
        layer->release();
    }
}

void MapRouteManager::clearAllRoutes() {
    for (const auto& [id, layer] : _routeLayers) {
        layer->clearAllRoutes();
    }
}

std::shared_ptr<route::style::IRouteStyle> MapRouteManager::addRouteStyle(
    const route::style::RouteMultiStyleDatas& datas) {
    return _addRouteStyle(datas.id, datas);
}

std::shared_ptr<route::style::IRouteStyle> MapRouteManager::addRouteStyle(
    const route::style::RouteStyleDatas& datas) {
    // Wrapped in the multi-style form, so that both overloads share one lookup and one fallback.
    return _addRouteStyle(datas.id, {.id = datas.id, .patterns = {}, .styles = {datas.styles}});
}

std::shared_ptr<route::style::IRouteStyle> MapRouteManager::_addRouteStyle(
    const std::string& id, const route::style::RouteMultiStyleDatas& datas) {
    if (const auto found = _routeStyles.find(id); found != _routeStyles.end()) {
        return found->second;
    }
    // The set is missing before initialization and after release, and a style cannot be built
    // without it.
    if (!_stylesSet) {
        return _defaultStyle;
    }
    auto style = std::make_shared<RouteStyle>(_engine, _renderView, datas, _stylesSet);
    // The style enters the map only after it has been initialized, so a later call with the same
    // id tries again after a failure.
    if (!InitializeHolds(*style)) {
        return _defaultStyle;
    }
    _routeStyles[id] = style;
    return style;
}

std::shared_ptr<route::style::IRouteStyle> MapRouteManager::getRouteStyle(
    const std::string& id) const {
    const auto found = _routeStyles.find(id);
    return found != _routeStyles.end() ? found->second : _defaultStyle;
}

void MapRouteManager::removeRouteStyle(const std::string& id) {
    if (const auto found = _routeStyles.find(id); found != _routeStyles.end()) {
        const auto style = found->second;
        _routeStyles.erase(found);
        style->release();
    }
}

void MapRouteManager::_doInitialize() {
    _stylesSet = geometry::factory::StyleFactory::CreateStylesSet();
    _stylesSet->setName(std::string(GetName()));
    // The set is made ready before the default style, which is built on it.
    _stylesSet->initialize();
    // Kept out of `_routeLayers`, which is why `_doEnable` does not reach it and `clearAllRoutes`
    // leaves its routes alone.
    _defaultLayer = std::make_shared<RouteLayer>(_engine, _renderView,
                                                 route::RouteLayerData{"", kDefaultLayerOrder});
    InitializeWhole(*_defaultLayer);
    _defaultStyle = std::make_shared<RouteStyle>(
        _engine, _renderView,
        route::style::RouteStyleDatas{.id = "", .styles = {{}}, .patterns = {}}, _stylesSet);
    InitializeWhole(*_defaultStyle);
}

void MapRouteManager::_doEnable() {
    for (const auto& [id, layer] : _routeLayers) {
        layer->enable();
    }
}

void MapRouteManager::_doDisable() {
    for (const auto& [id, layer] : _routeLayers) {
        layer->disable();
    }
}

// Each member is emptied before its object is released, so a second release finds nothing to do
// and a lookup made meanwhile gets no object that is being taken down.
void MapRouteManager::_doRelease() {
    // What an initialization cut short by a want of memory did not make is not there to release.
    // Layers go first: releasing one cancels the builds that read the styles.
    if (const auto layer = std::exchange(_defaultLayer, nullptr)) {
        layer->release();
    }
    for (const auto& [id, layer] : std::exchange(_routeLayers, {})) {
        layer->release();
    }
    if (const auto style = std::exchange(_defaultStyle, nullptr)) {
        style->release();
    }
    for (const auto& [id, style] : std::exchange(_routeStyles, {})) {
        style->release();
    }
    // The set goes last because the styles were built on it. Its release takes the graphics
    // device, so the render view must still be attached here.
    if (const auto stylesSet = std::exchange(_stylesSet, nullptr)) {
        stylesSet->release(_renderView->getGraphicsDevice());
    }
}

}  // namespace orvex::app::api
