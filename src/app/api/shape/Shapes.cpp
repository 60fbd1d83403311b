/*
 * Keeps a polygon or line shape on a scene layer and lets its geometry be exchanged while it stays
 * there. Position, scale, orientation, colour and z-order are stored in the shape and copied to
 * each scene shape its components yield, so they outlast a change and can be set before there is
 * anything to draw. A change builds new components through the initializer, whose callback swaps
 * them in and enables the shape again. One key stands for the shape in its layer throughout.
 */
#include "app/api/shape/Shapes.h"

#include <utility>

#include "app/AppObjectKey.h"
#include "app/IAppEngine.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "scene/layer/ILayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"

namespace orvex::app::api::shape {

namespace {

constexpr std::string_view kChangePolygon = "Change a polygon style";
constexpr std::string_view kChangePolyline = "Change a polyline style";

}  // namespace

// The components are not set here. Each subclass has to call _setComponents in its constructor, as
// _doInitialize and _doEnable use them without a check.
template <class I, class C>
ShapeBase<I, C>::ShapeBase(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
                           const std::string& id, std::int32_t zOrder,
                           const math::Vector3d& position)
    : ApiObjectBase<I>(engine, renderView, id),
      _layer(layer),
      _position(position),
      _key(AppObjectKey::Next()),
      _zOrder(zOrder),
      _initializer(std::make_shared<AsyncComponentInitializer<C>>(engine, renderView, id)) {}

// Null when the shape has no layer; show(), hide() and setZOrder() test for that before they touch
// the scene.
template <class I, class C>
scene::ILayer* ShapeBase<I, C>::_sceneLayer() const {
    return _layer ? _layer->getInternalLayer() : nullptr;
}

template <class I, class C>
void ShapeBase<I, C>::_doInitialize() {
    InitializeWhole(*_components);
    InitializeWhole(*_initializer);
}

template <class I, class C>
void ShapeBase<I, C>::_doEnable() {
    _components->enable();
    _initializer->enable();
    // The components' position is added once, however often the shape is enabled. A map polygon
    // with its middle at (1000, 2000) goes from zero to (1000, 2000, 0); without the flag a second
    // enable would take it to (2000, 4000, 0).
    if (!std::exchange(_placed, true)) {
        _position += _components->getComponentPosition();
    }
    // A build that failed leaves nothing to draw; the shape still takes every call, and a change
    // builds it again.
    _setSceneShape(_components->getShape());
    if (!_sceneShape) {
        // What an earlier build made must not stay on the map in its place.
        if (_shown && _sceneLayer()) {
            _sceneLayer()->removeShape(_key);
        }
        return;
    }
    _moved();
    if (_shown) {
        _doShow();
    }
}

// Leaves _shown and the layer's entry alone, so during a change the old geometry stays on the
// layer until _doEnable puts the new one under the same key or removes it.
template <class I, class C>
void ShapeBase<I, C>::_doDisable() {
    if (_initializer->isEnable()) {
        _initializer->disable();
    }
    _components->disable();
}

template <class I, class C>
void ShapeBase<I, C>::_doRelease() {
    _initializer->release();
    _components->release();
    _sceneShape.reset();
}

template <class I, class C>
void ShapeBase<I, C>::_setSceneShape(std::shared_ptr<scene::IShape> shape) {
    _sceneShape = std::move(shape);
    if (!_sceneShape) {
        return;
    }
    _sceneShape->setPosition(_position);
    _sceneShape->setScale(_scale);
    _sceneShape->setOrientation(_orientation);
    _sceneShape->setZOrder(_zOrder);
    _applyColor();
}

template <class I, class C>
void ShapeBase<I, C>::_applyColor() {
    using graphics::material::MaterialType;
    // A shape too large for one mesh has several, and each must take the colour.
    for (const auto& mesh : _sceneShape->getMeshes()) {
        // Meshes without a renderable, or whose first one has no material, are passed over.
        // Callers make sure that _sceneShape is set.
        if (!mesh->getRenderables().empty()) {
            if (const auto& material = mesh->getRenderables().front()->getMaterial()) {
                material->setParameter(MaterialType::DiffuseColor, _diffuseColor);
            }
        }
    }
}

template <class I, class C>
void ShapeBase<I, C>::_moved() {
    // Has to come after the position, scale or orientation is set, so that the transform is worked
    // out from the new values.
    _sceneShape->updateTransform();
    this->_engine->needDrawing();
}

template <class I, class C>
void ShapeBase<I, C>::_doShow() {
    // After a failed build there is nothing to add. _shown stays set, so _doEnable shows the next
    // build that works.
    if (!_sceneShape) {
        return;
    }
    // The z-order may have been set while the shape was hidden.
    _sceneShape->setZOrder(_zOrder);
    _sceneShape->setVisible(true);
    _sceneLayer()->addShape(_key, _sceneShape);
    this->_engine->needDrawing();
}

template <class I, class C>
void ShapeBase<I, C>::_doHide() {
    if (!_sceneShape) {
        return;
    }
    _sceneShape->setVisible(false);
    _sceneLayer()->removeShape(_key);
    this->_engine->needDrawing();
}

template <class I, class C>
void ShapeBase<I, C>::show() {
    // A repeated call does nothing, and one without a scene layer is not remembered. Before the
    // shape is enabled only the flag is set, and _doEnable does the rest.
    if (!_shown && _sceneLayer()) {
        _shown = true;
        if (this->isEnable()) {
            _doShow();
        }
    }
}

template <class I, class C>
void ShapeBase<I, C>::hide() {
    if (_shown && _sceneLayer()) {
        _shown = false;
        if (this->isEnable()) {
            _doHide();
        }
    }
}

template <class I, class C>
void ShapeBase<I, C>::setPosition(const math::Vector3d& position) {
    // Replaces the whole position, the components' share included: once enabled, a map shape has
    // the middle of its extent put at this point. Without a scene shape the value is only kept,
    // and _setSceneShape applies it to the next one.
    _position = position;
    if (this->isEnable() && _sceneShape) {
        _sceneShape->setPosition(position);
        _moved();
    }
}

template <class I, class C>
void ShapeBase<I, C>::setScale(const math::Vector3d& scale) {
    _scale = scale;
    if (this->isEnable() && _sceneShape) {
        _sceneShape->setScale(scale);
        _moved();
    }
}

template <class I, class C>
void ShapeBase<I, C>::setOrientation(const math::Quaterniond& orientation) {
    _orientation = orientation;
    if (this->isEnable() && _sceneShape) {
        _sceneShape->setOrientation(orientation);
        _moved();
    }
}

template <class I, class C>
void ShapeBase<I, C>::setDiffuseColor(const math::Vector4f& color) {
    _diffuseColor = color;
    if (this->isEnable() && _sceneShape) {
        _applyColor();
        this->_engine->needDrawing();
    }
}

template <class I, class C>
void ShapeBase<I, C>::setZOrder(std::int32_t zOrder) {
    _zOrder = zOrder;
    // A hidden or disabled shape only keeps the number; _doShow or _setSceneShape passes it on
    // later.
    if (this->isEnable() && _shown && _sceneShape && _sceneLayer()) {
        _sceneShape->setZOrder(zOrder);
        // The layer sorts what is added to it.
        _sceneLayer()->removeShape(_key);
        _sceneLayer()->addShape(_key, _sceneShape);
        this->_engine->needDrawing();
    }
}

template <class I, class C>
void ShapeBase<I, C>::_change(std::shared_ptr<C> components, std::string_view requestName) {
    // Copied before the call because arguments are evaluated in no fixed order: a copy made in the
    // lambda's capture could come after the move and be null. The old components stay in use until
    // the callback runs.
    auto built = components;
    _initializer->initializeComponent(
        std::move(components), [this, built] { _replaceComponents(built); }, requestName);
}

template <class I, class C>
void ShapeBase<I, C>::_replaceComponents(const std::shared_ptr<C>& components) {
    if (this->isEnable()) {
        this->disable();
    }
    // Takes out the old components' share while they are still at hand, and lets _doEnable add the
    // new one. A map shape with its middle at x 1000, moved by the host to 1300 and then given
    // points around 1500, ends at 1300 - 1000 + 1500 = 1800, so the shift of 300 is kept.
    if (std::exchange(_placed, false)) {
        _position -= _components->getComponentPosition();
    }
    _components->release();
    _components = components;
    // The new scene shape takes the old one's key, so it replaces it in the layer.
    this->enable();
}

template class ShapeBase<IPolygon, IPolygonComponents>;
template class ShapeBase<IPolyline, IPolylineComponents>;

Polygon::Polygon(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
                 PolygonData data)
    : ShapeBase(engine, renderView, layer, data.id, data.zOrder, data.basePosition) {
    _setComponents(std::make_shared<PolygonComponents>(engine, renderView, std::move(data)));
}

// Map points carry their own place, so the shape starts at zero and the first enable adds the
// middle of their extent.
Polygon::Polygon(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
                 MapPolygonData data)
    : ShapeBase(engine, renderView, layer, data.id, data.zOrder, math::Vector3d::Zero()) {
    _setComponents(std::make_shared<MapPolygonComponents>(engine, renderView, std::move(data)));
}

void Polygon::changeDataAndStyle(std::vector<PolygonPointsData> polygons,
                                 std::shared_ptr<style::IPolygonStyle> style) {
    // The components do not read the base position: the shape keeps its own.
    PolygonData data{.id = getId(),
                     .zOrder = getZOrder(),
                     .polygons = std::move(polygons),
                     .style = std::move(style),
                     .basePosition = math::Vector3d::Zero()};
    _change(std::make_shared<PolygonComponents>(_engine, _renderView, std::move(data)),
            kChangePolygon);
}

void Polygon::changeDataAndStyle(std::vector<MapPolygonPointsData> polygons,
                                 std::shared_ptr<style::IPolygonStyle> style) {
    // The id goes into the log line for a polygon that is left out. The components do not read the
    // z-order; the shape applies its own.
    MapPolygonData data{.id = getId(),
                        .zOrder = getZOrder(),
                        .polygons = std::move(polygons),
                        .style = std::move(style)};
    _change(std::make_shared<MapPolygonComponents>(_engine, _renderView, std::move(data)),
            kChangePolygon);
}

Polyline::Polyline(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
                   PolylineData data)
    : ShapeBase(engine, renderView, layer, data.id, data.zOrder, data.basePosition) {
    _setComponents(std::make_shared<PolylineComponents>(engine, renderView, std::move(data)));
}

Polyline::Polyline(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
                   MapPolylineData data)
    : ShapeBase(engine, renderView, layer, data.id, data.zOrder, math::Vector3d::Zero()) {
    _setComponents(std::make_shared<MapPolylineComponents>(engine, renderView, std::move(data)));
}

void Polyline::changeDataAndStyle(std::vector<PolylinePointsData> polylines,
                                  std::shared_ptr<style::IPolylineStyle> style) {
    // Designated initializers have to follow the order of declaration, and PolylineData declares
    // style before polylines, the reverse of MapPolylineData.
    PolylineData data{.id = getId(),
                      .zOrder = getZOrder(),
                      .style = std::move(style),
                      .polylines = std::move(polylines),
                      .basePosition = math::Vector3d::Zero()};
    _change(std::make_shared<PolylineComponents>(_engine, _renderView, std::move(data)),
            kChangePolyline);
}

void Polyline::changeDataAndStyle(std::vector<MapPolylinePointsData> polylines,
                                  std::shared_ptr<style::IPolylineStyle> style) {
    // A null style is accepted: the build then yields no scene shape, and once the callback runs,
    // _doEnable takes the old one off the layer if it was shown.
    MapPolylineData data{.id = getId(),
                         .zOrder = getZOrder(),
                         .polylines = std::move(polylines),
                         .style = std::move(style)};
    _change(std::make_shared<MapPolylineComponents>(_engine, _renderView, std::move(data)),
            kChangePolyline);
}

}  // namespace orvex::app::api::shape
