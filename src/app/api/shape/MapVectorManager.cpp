/*
 * Keeps a map view's vector layers, with the polygon and polyline styles and the animators that go
 * with them, and builds closed outlines of circles and rectangles. Layers are held by id beside
 * one default layer, which answers where a lookup by getLayer or a failed addLayer has nothing
 * else to give. Styles go through two tables that register with one shared styles set, so that set
 * is made first and released last. The outline functions turn metres into degrees around longitude
 * 0, latitude 0, then project these to EPSG:3857.
 */
#include "app/api/shape/MapVectorManager.h"

#include <cmath>
#include <utility>

#include "geometry/style/IStyleManager.h"
#include "geometry/style/StyleFactory.h"
#include "math/Scalar.h"
#include "math/coords/GeoCoords2.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using shape::CircleData;
using shape::IVectorLayer;
using shape::LayerData;
using shape::RectangleData;
using shape::VectorLayer;
namespace style = shape::style;

// One entry with the default fields of PolygonStyleData. This manager and MapDimScreenManager both
// hand it to makeFallback when they initialize.
style::PolygonStyleDatas DefaultPolygonStyleDatas() {
    return {.id = "", .styles = {style::PolygonStyleData{}}};
}

style::PolylineStyleDatas DefaultPolylineStyleDatas() {
    return {.id = "",
            .styles = {style::PolylineStyleData{}},
            .dashes = {},
            .cap = style::LineCap::Round};
}

std::shared_ptr<IVectorLayer> MapVectorManager::addLayer(const LayerData& data) {
    // An id already held answers with its existing layer, and the rest of `data` is then ignored.
    if (const auto found = _layers.find(data.id); found != _layers.end()) {
        return found->second;
    }
    auto layer = std::make_shared<VectorLayer>(_engine, _renderView, data);
    // Not kept where it cannot be made whole: the next call makes it again.
    if (!MakeAndKeep(layer, _layers, data.id)) {
        // The caller gets the shared default layer here, so shapes it adds do not land in a layer
        // of the requested id.
        return _defaultLayer;
    }
    return layer;
}

// After a release there is no default layer either, and an unknown id then gives null.
std::shared_ptr<IVectorLayer> MapVectorManager::getLayer(const std::string& id) const {
    const auto found = _layers.find(id);
    return found != _layers.end() ? found->second : _defaultLayer;
}

// Unlike getLayer, this tells an unknown id apart, by answering null.
std::shared_ptr<IVectorLayer> MapVectorManager::findLayer(const std::string& id) const {
    const auto found = _layers.find(id);
    return found != _layers.end() ? found->second : nullptr;
}

void MapVectorManager::removeLayer(const std::string& id) {
    if (const auto found = _layers.find(id); found != _layers.end()) {
        // This copy keeps the layer alive once the map's reference is erased, so that it can still
        // be released.
        const auto layer = found->second;
        _layers.erase(found);
        layer->release();
    }
}

void MapVectorManager::clearAllShapes() {
    for (const auto& [id, layer] : _layers) {
        layer->clearAllShapes();
    }
}

// Both overloads fill the same table, so getPolygonStyle and removePolygonStyle take ids of either
// form.
std::shared_ptr<style::IPolygonStyle> MapVectorManager::addPolygonStyle(
    style::PolygonMultiStyleDatas datas) {
    return _polygonStyles.add(_engine, _renderView, std::move(datas), _stylesSet);
}

std::shared_ptr<style::IPolygonStyle> MapVectorManager::addPolygonStyle(
    style::PolygonStyleDatas datas) {
    return _polygonStyles.add(_engine, _renderView, std::move(datas), _stylesSet);
}

std::shared_ptr<style::IPolygonStyle> MapVectorManager::getPolygonStyle(
    const std::string& id) const {
    return _polygonStyles.get(id);
}

void MapVectorManager::removePolygonStyle(const std::string& id) {
    _polygonStyles.remove(id);
}

std::shared_ptr<style::IPolylineStyle> MapVectorManager::addPolylineStyle(
    style::PolylineMultiStyleDatas datas) {
    return _polylineStyles.add(_engine, _renderView, std::move(datas), _stylesSet);
}

std::shared_ptr<style::IPolylineStyle> MapVectorManager::addPolylineStyle(
    style::PolylineStyleDatas datas) {
    return _polylineStyles.add(_engine, _renderView, std::move(datas), _stylesSet);
}

std::shared_ptr<style::IPolylineStyle> MapVectorManager::getPolylineStyle(
    const std::string& id) const {
    return _polylineStyles.get(id);
}

void MapVectorManager::removePolylineStyle(const std::string& id) {
    _polylineStyles.remove(id);
}

math::Vector2f MapVectorManager::convert4326DegreeTo3857(const math::Vector2f& degrees) {
    const math::coords::GeoCoords2 place(static_cast<double>(degrees.x) * math::DegToRad,
                                         static_cast<double>(degrees.y) * math::DegToRad);
    // The work is done in double and narrowed only here; from 8,388,608 metres on, neighbouring
    // floats lie 1 metre or more apart.
    const math::Vector2d metres = place.to3857();
    return {static_cast<float>(metres.x), static_cast<float>(metres.y)};
}

namespace {

// Arc length over radius gives radians, then degrees: a length equal to EARTH_RADIUS comes to
// about 57.3.
float MetresToDegrees(float metres) {
    return static_cast<float>(static_cast<double>(metres) / math::coords::EARTH_RADIUS *
                              math::RadToDeg);
}

}  // namespace

std::vector<math::Vector2f> MapVectorManager::getCirclePoints(const CircleData& data) {
    // Without this, zero points would divide by zero below, and front() would be called on an
    // empty vector.
    if (data.numPoints <= 0) {
        return {};
    }
    // With numPoints 4 the step is a quarter turn: points fall east, north, west and south, or
    // east, south, west and north when `cw` negates it.
    float step = static_cast<float>(2 * math::PI / data.numPoints);
    if (data.cw) {
        step = -step;
    }
    std::vector<math::Vector2f> points;
    points.reserve(static_cast<std::size_t>(data.numPoints) + 1);
    for (std::int32_t i = 0; i < data.numPoints; ++i) {
        const float angle = static_cast<float>(i) * step;
        points.push_back(convert4326DegreeTo3857({MetresToDegrees(std::cos(angle) * data.radius),
                                                  MetresToDegrees(std::sin(angle) * data.radius)}));
    }
    // Repeating the first point closes the ring exactly, where computing a full turn could miss it
    // by rounding; 4 points thus give 5.
    points.push_back(points.front());
    return points;
}

// A width of 200 and a height of 100 put the corners 100 metres east and west and 50 north and
// south of the origin, before projection. Five points come back, the north-west corner first and
// last.
std::vector<math::Vector2f> MapVectorManager::getRectanglePoints(const RectangleData& data) {
    const float ax = MetresToDegrees(data.width * 0.5f);
    const float ay = MetresToDegrees(data.height * 0.5f);
    const math::Vector2f northWest = convert4326DegreeTo3857({-ax, ay});
    const math::Vector2f northEast = convert4326DegreeTo3857({ax, ay});
    const math::Vector2f southEast = convert4326DegreeTo3857({ax, -ay});
    const math::Vector2f southWest = convert4326DegreeTo3857({-ax, -ay});
    if (data.cw) {
        return {northWest, northEast, southEast, southWest, northWest};
    }
    return {northWest, southWest, southEast, northEast, northWest};
}

void MapVectorManager::_doInitialize() {
    _stylesSet = geometry::factory::StyleFactory::CreateStylesSet();
    _stylesSet->initialize();
    // Kept outside `_layers`, so enabling, disabling and clearAllShapes in this manager pass it
    // by.
    _defaultLayer = std::make_shared<VectorLayer>(_engine, _renderView, LayerData{});
    InitializeWhole(*_defaultLayer);
    _polygonStyles.makeFallback(_engine, _renderView, DefaultPolygonStyleDatas(), _stylesSet);
    _polylineStyles.makeFallback(_engine, _renderView, DefaultPolylineStyleDatas(), _stylesSet);
    _animators.initialize(_engine, _renderView);
}

void MapVectorManager::_doEnable() {
    for (const auto& [id, layer] : _layers) {
        layer->enable();
    }
}

void MapVectorManager::_doDisable() {
    for (const auto& [id, layer] : _layers) {
        layer->disable();
    }
}

void MapVectorManager::_doRelease() {
    // What an initialization cut short by a want of memory did not make is not there to release.
    // Animators first: a stop may still hide their shapes.
    _animators.release();
    // The layers next: their builds read the styles.
    for (const auto& [id, layer] : std::exchange(_layers, {})) {
        layer->release();
    }
    if (const auto layer = std::exchange(_defaultLayer, nullptr)) {
        layer->release();
    }
    _polygonStyles.releaseAll();
    _polylineStyles.releaseAll();
    // Released only after the layers and both style tables; the exchange leaves null, so a second
    // pass would skip it.
    if (const auto stylesSet = std::exchange(_stylesSet, nullptr)) {
        stylesSet->release(_renderView->getGraphicsDevice());
    }
}

}  // namespace orvex::app::api
