/*
 * Holds a layer's polygons and polylines by id and ties their builds, visibility and removal to
 * one ordered scene layer. An add claims the id in `_shapeIds`, which both kinds share, stores the
 * shape in the map of its kind and hands it to `_initializer`, whose handler can take it out again
 * by id. That handler, `_remove` and `clearAllShapes` end in `_drop`, and they must keep the maps
 * and the id set in step. `VectorLayer` puts the scene layer into the scene and the passes on
 * enable, and takes it out on disable.
 */
#include "app/api/shape/VectorLayer.h"

#include <array>
#include <utility>

#include "app/IAppEngine.h"
#include "app/api/SceneLayerNames.h"
#include "common/Log.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/OrderedLayer.h"
#include "view/IRenderView.h"

namespace orvex::app::api::shape {

namespace {

/// Which of the two warnings an add gives for a taken id.
enum class Kind { Polygon, Polyline };
constexpr int kPolygonTaken = static_cast<int>(Kind::Polygon);
constexpr int kPolylineTaken = static_cast<int>(Kind::Polyline);

void WarnTaken(int kind, const std::string& id) {
    if (static_cast<Kind>(kind) == Kind::Polygon) {
        common::log2Warn(common::kCoreTag, "A polygon shape with the same ID( %s ) already exists.",
                         id.c_str());
    } else {
        common::log2Warn(common::kCoreTag,
                         "A polyline shape with the same ID( %s ) already exists.", id.c_str());
    }
}

// Calling an empty std::function would throw, and hosts may pass one.
void Call(const ShapeCallback& callback) {
    if (callback) {
        callback();
    }
}

}  // namespace

template <class I>
VectorLayerBase<I>::VectorLayerBase(IAppEngine* engine, view::IRenderView* renderView,
                                    const LayerData& data)
    : ApiObjectBase<I>(engine, renderView, data.id),
      _zOrder(data.zOrder),
      _passType(data.passType),
      _initializer(engine, [this](const std::string& id) {
          // The host may still hold the shape: it answers as one that its layer let go.
          if (const auto found = _polygons.find(id); found != _polygons.end()) {
              // The copy keeps the shape alive past the erase, as the map may hold the last
              // reference.
              const auto shape = found->second;
              _polygons.erase(found);
              _drop(*shape);
          }
          // The handler knows only the id. As ids are unique across both maps, at most one of the
          // two lookups finds a shape.
          if (const auto found = _polylines.find(id); found != _polylines.end()) {
              const auto shape = found->second;
              _polylines.erase(found);
              _drop(*shape);
          }
          _shapeIds.erase(id);
      }) {}

template <class I>
VectorLayerBase<I>::~VectorLayerBase() {
    // The builds' completions refer to the maps.
    _initializer.cancelAll();
}

template <class I>
void VectorLayerBase<I>::_doInitialize() {
    // The passes know the layer by this id, so they are given `_sceneLayer->getId()` and not
    // `getId()`.
    const std::string sceneId =
        UniqueSceneLayerId(*this->_renderView->getSceneManager(), this->getId());
    _sceneLayer = scene::factory::LayerFactory::CreateOrderedLayer(sceneId);
    _defaultPolygon =
        std::make_shared<Polygon>(this->_engine, this->_renderView, this, PolygonData{});
    _defaultPolyline =
        std::make_shared<Polyline>(this->_engine, this->_renderView, this, PolylineData{});
    _sceneLayer->setEnable(true);
    _sceneLayer->setVisible(true);
}

template <class I>
void VectorLayerBase<I>::_doRelease() {
    // Comes first, while the shapes can still reach the scene layer through `getInternalLayer()`.
    clearAllShapes();
    // An initialization that ran out of memory may not have made it.
    if (const auto layer = std::exchange(_sceneLayer, nullptr)) {
        layer->release();
    }
    _defaultPolygon.reset();
    _defaultPolyline.reset();
}

template <class I>
void VectorLayerBase<I>::_addToScene() {
    this->_renderView->getSceneManager()->addLayer(_sceneLayer, false);
}

template <class I>
void VectorLayerBase<I>::_removeFromScene() {
    this->_renderView->getSceneManager()->removeLayer(_sceneLayer);
}

// A call made while there is no scene layer is not remembered; `_doInitialize` starts the layer
// visible.
template <class I>
void VectorLayerBase<I>::setVisible(bool visible) {
    if (_sceneLayer) {
        _sceneLayer->setVisible(visible);
        this->_engine->needDrawing();
    }
}

template <class I>
bool VectorLayerBase<I>::isVisible() const {
    return _sceneLayer && _sceneLayer->getVisible();
}

template <class I>
template <class Shape, class Map, class Data>
std::shared_ptr<Shape> VectorLayerBase<I>::_add(Map& shapes, Data data, ShapeCallback callback,
                                                std::string_view requestName, int kind,
                                                const std::shared_ptr<Shape>& fallback) {
    if (!_sceneLayer) {
        return fallback;  // Released: nothing can be drawn any more.
    }
    if (_shapeIds.contains(data.id)) {
        WarnTaken(kind, data.id);
        const auto found = shapes.find(data.id);
        return found != shapes.end() ? found->second : fallback;
    }
    auto shape = std::make_shared<Shape>(this->_engine, this->_renderView, this, std::move(data));
    // Taken together, so that what memory is too short for leaves the id free.
    const std::string& id = shape->getId();
    // Stands before the try because a failed insert leaves nothing to undo. `id` refers into the
    // shape, as `data` has been moved from; the local pointer keeps it valid while the handler
    // below erases the map entry.
    _shapeIds.insert(id);
    try {
        shapes.emplace(id, shape);
        _initializer.initializeObject(&shapes, shape, requestName, std::move(callback));
    } catch (...) {
        shapes.erase(id);
        _shapeIds.erase(id);
        throw;
    }
    return shape;
}

template <class I>
std::shared_ptr<IPolygon> VectorLayerBase<I>::addPolygon(MapPolygonData data,
                                                         ShapeCallback callback) {
    return _add<Polygon>(_polygons, std::move(data), std::move(callback), "add map polygon",
                         kPolygonTaken, _defaultPolygon);
}

template <class I>
std::shared_ptr<IPolygon> VectorLayerBase<I>::addPolygon(PolygonData data, ShapeCallback callback) {
    return _add<Polygon>(_polygons, std::move(data), std::move(callback), "add polygon",
                         kPolygonTaken, _defaultPolygon);
}

// An empty polyline whose id is taken still goes on to `_add`, which warns and answers with the
// polyline held under that id, if there is one.
template <class I>
std::shared_ptr<IPolyline> VectorLayerBase<I>::_addPolyline(MapPolylineData data,
                                                            ShapeCallback callback) {
    // Nothing would be drawn, and the id stays free.
    if (data.polylines.empty() && !_shapeIds.contains(data.id)) {
        return _defaultPolyline;
    }
    return _add<Polyline>(_polylines, std::move(data), std::move(callback), "add map polyline",
                          kPolylineTaken, _defaultPolyline);
}

template <class I>
std::shared_ptr<IPolyline> VectorLayerBase<I>::_addPolyline(PolylineData data,
                                                            ShapeCallback callback) {
    return _add<Polyline>(_polylines, std::move(data), std::move(callback), "add polyline",
                          kPolylineTaken, _defaultPolyline);
}

template <class I>
std::shared_ptr<IPolygon> VectorLayerBase<I>::getPolygon(const std::string& id) const {
    const auto found = _polygons.find(id);
    return found != _polygons.end() ? found->second : _defaultPolygon;
}

template <class I>
std::shared_ptr<IPolygon> VectorLayerBase<I>::findPolygon(const std::string& id) const {
    const auto found = _polygons.find(id);
    return found != _polygons.end() ? found->second : nullptr;
}

template <class I>
std::shared_ptr<IPolyline> VectorLayerBase<I>::_getPolyline(const std::string& id) const {
    const auto found = _polylines.find(id);
    return found != _polylines.end() ? found->second : _defaultPolyline;
}

template <class I>
std::shared_ptr<IPolyline> VectorLayerBase<I>::_findPolyline(const std::string& id) const {
    const auto found = _polylines.find(id);
    return found != _polylines.end() ? found->second : nullptr;
}

// `release()` also clears the shape's raw pointer to this layer, so a shape that the host keeps no
// longer refers to it.
template <class I>
template <class Shape>
void VectorLayerBase<I>::_drop(Shape& shape) {
    shape.hide();
    shape.release();
}

template <class I>
template <class Map>
void VectorLayerBase<I>::_remove(Map& shapes, const std::string& id,
                                 const ShapeCallback& callback) {
    if (const auto found = shapes.find(id); found != shapes.end()) {
        // The build of a shape removed meanwhile ends in its release.
        const auto shape = found->second;
        // The local copy keeps the shape alive, and with it an `id` that refers to the shape's
        // own.
        shapes.erase(found);
        _shapeIds.erase(id);
        _drop(*shape);
    }
    // Runs after the id is freed, so the callback can add a new shape under the same id.
    Call(callback);
    this->_engine->needDrawing();
}

template <class I>
void VectorLayerBase<I>::removePolygon(const std::string& id, const ShapeCallback& callback) {
    _remove(_polygons, id, callback);
}

template <class I>
void VectorLayerBase<I>::_removePolyline(const std::string& id, const ShapeCallback& callback) {
    _remove(_polylines, id, callback);
}

// Applies to the shapes held now, including those still being built. Nothing is stored for later
// ones: a shape added after showing all still starts hidden.
template <class I>
void VectorLayerBase<I>::_showAll(bool polygons, bool polylines, bool show) {
    const auto apply = [show](auto& shapes) {
        for (const auto& [id, shape] : shapes) {
            show ? shape->show() : shape->hide();
        }
    };
    if (polygons) {
        apply(_polygons);
    }
    if (polylines) {
        apply(_polylines);
    }
    this->_engine->needDrawing();
}

template <class I>
void VectorLayerBase<I>::clearAllShapes() {
    // Must precede the emptying of the maps, since completions of running builds refer to them.
    _initializer.cancelAll();
    // All at once: taking the shapes out one by one would search the layer for each.
    if (const auto ordered = std::dynamic_pointer_cast<scene::layer::OrderedLayer>(_sceneLayer)) {
        // The cast gives null when there is no scene layer, and the shapes are then just dropped
        // one by one below.
        ordered->removeAllShapes();
    }
    // The members are emptied before any shape is dropped, so lookups no longer find shapes that
    // are being released. The local maps keep them alive until the loops are done.
    const auto polygons = std::exchange(_polygons, {});
    const auto polylines = std::exchange(_polylines, {});
    _shapeIds.clear();
    for (const auto& [id, shape] : polygons) {
        _drop(*shape);
    }
    for (const auto& [id, shape] : polylines) {
        _drop(*shape);
    }
    this->_engine->needDrawing();
}

// The member templates are defined in this source file, so a layer with another interface needs
// its own instantiation here.
template class VectorLayerBase<IVectorLayer>;
template class VectorLayerBase<IDimScreenLayer>;

// Indexed by the numeric value of the pass type, so the order must follow the enum: 0 gives
// "vector", 2 gives "vector_route".
const std::array<std::string_view, 3> VectorLayer::_PassTable = {"vector", "vector_overlay",
                                                                 "vector_route"};

VectorLayer::VectorLayer(IAppEngine* engine, view::IRenderView* renderView, const LayerData& data)
    : VectorLayerBase(engine, renderView, data) {
    // A value of 3 or more fails the bounds check, as does a negative one, which wraps to a huge
    // index. The name then stays empty, and the layer enters the scene but no pass.
    const auto index = static_cast<std::size_t>(data.passType);
    if (index < _PassTable.size()) {
        _passName = _PassTable[index];
    }
}

void VectorLayer::_doEnable() {
    // A layer whose initialization ran out of memory before its scene layer shows nothing.
    if (!_sceneLayer) {
        return;
    }
    _addToScene();
    if (_passName.empty()) {
        return;
    }
    for (const auto& pass : _renderView->getEffectTechnique()->getPasses(_passName)) {
        // The z-order given here ranks the whole layer within the pass; the shapes' own z-orders
        // count only inside the layer.
        pass->addLayerInfo({_sceneLayer->getId(), _zOrder});
    }
}

// Undoes `_doEnable` in reverse: the passes forget the layer's id before the layer leaves the
// scene.
void VectorLayer::_doDisable() {
    if (!_sceneLayer) {
        return;
    }
    if (!_passName.empty()) {
        for (const auto& pass : _renderView->getEffectTechnique()->getPasses(_passName)) {
            pass->removeLayerInfo(_sceneLayer->getId());
        }
    }
    _removeFromScene();
}

}  // namespace orvex::app::api::shape
