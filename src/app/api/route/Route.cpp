/*
 * Puts a route's line shape and pattern shape into the layer's two scene layers and takes them out
 * again. Two conditions decide this: what show and hide last recorded, and whether the route is
 * enabled. A third flag records whether the shapes are in the scene now, so that nothing is added
 * or removed twice. The shapes come from the current components and are fetched anew at each
 * enabling. New data makes a second set of components, which replaces the first only in the
 * initializer's callback.
 */
#include "app/api/route/Route.h"

#include "app/AppObjectKey.h"
#include "app/IAppEngine.h"
#include "scene/layer/ILayer.h"
#include "scene/node/shape/IShape.h"

namespace orvex::app::api::route {

namespace {

constexpr char kChangeRequest[] = "Change a route data and style";

}  // namespace

Route::Route(IAppEngine* engine, view::IRenderView* view, IInternalLayer* layer,
             const RouteData& data)
    : ApiObjectBase(engine, view, data.id),
      _layer(layer),
      _shapeKey(AppObjectKey::Next()),
      _components(std::make_shared<RouteComponents>(engine, view, data)),
      _id(data.id),
      _zOrder(data.zOrder),
      _componentInitializer(
          std::make_shared<AsyncComponentInitializer<IRouteComponents>>(engine, view, data.id)) {}

Route::~Route() = default;

// A call before the route is enabled only records the wish, and `_doEnable` acts on it. Without a
// layer even the wish is not kept.
void Route::show() {
    if (_shown || !_hasLayer()) {
        return;
    }
    _shown = true;
    if (isEnable()) {
        _doShow();
    }
}

void Route::hide() {
    if (!_shown || !_hasLayer()) {
        return;
    }
    _shown = false;
    if (isEnable()) {
        _doHide();
    }
}

void Route::setZOrder(std::int32_t zOrder) {
    // Stored in every case, so a hidden or disabled route gets the value in `_doShow`.
    _zOrder = zOrder;
    if (!isEnable() || !_shown || !_inScene) {
        return;
    }
    // An ordered layer sorts what is added, so both go out and in again.
    const std::pair<scene::ILayer*, const std::shared_ptr<scene::IShape>*> parts[] = {
        {_layer->getInternalLayer(), &_lineShape},
        {_layer->getInternalPatternLayer(), &_patternShape}};
    for (const auto& [layer, shape] : parts) {
        if (*shape && layer) {
            (*shape)->setZOrder(zOrder);
            layer->removeShape(_shapeKey);
            layer->addShape(_shapeKey, *shape);
        }
    }
    _engine->needDrawing();
}

void Route::changeDataAndStyle(std::vector<RoutePointsData> segments,
                               std::shared_ptr<style::IRouteStyle> style) {
    if (!_components || !_engine) {
        return;
    }
    auto components = _components->createComponents(std::move(segments), std::move(style));
    // The callback holds the new components too, so they live until the swap.
    _componentInitializer->initializeComponent(
        components, [this, components] { _swapComponents(components); }, kChangeRequest);
}

void Route::_swapComponents(std::shared_ptr<IRouteComponents> components) {
    // Disabling comes first: it takes the old shapes out of the scene while `_lineShape` and
    // `_patternShape` still name them. Enabling at the end reads the shapes of the new components
    // and puts them in if the route is shown.
    if (isEnable()) {
        ApiObjectBase::disable();
    }
    if (_components) {
        _components->release();
    }
    _components = std::move(components);
    ApiObjectBase::enable();
}

void Route::onUpdate() {
    if (isEnable() && _shown && _components) {
        _components->update();
    }
}

void Route::_doInitialize() {
    InitializeWhole(*_components);
    InitializeWhole(*_componentInitializer);
}

void Route::_doRelease() {
    _componentInitializer->release();
    _components->release();
}

void Route::_doEnable() {
    // The interface promises shapes only after enabling, so this comes before the getters.
    _components->enable();
    _componentInitializer->enable();
    _lineShape = _components->getShape();
    _patternShape = _components->getPatternShape();
    _setShape(_lineShape);
    _setShape(_patternShape);
    if (_shown) {
        _doShow();
    }
}

void Route::_doDisable() {
    if (_componentInitializer->isEnable()) {
        _componentInitializer->disable();
    }
    _components->disable();
    // `_shown` stays as it is, so the next enabling shows the route again.
    if (_shown) {
        _doHide();
    }
}

void Route::_setShape(const std::shared_ptr<scene::IShape>& shape) {
    if (shape) {
        shape->setScale(math::Vector3d::UnitScale());
        shape->updateTransform();
        shape->setZOrder(_zOrder);
    }
}

void Route::_doShow() {
    // A route whose build failed has no shapes: it draws nothing until new data comes.
    if (_inScene || !_lineShape || !_patternShape || !_hasLayer()) {
        return;
    }
    _lineShape->setZOrder(_zOrder);
    _patternShape->setZOrder(_zOrder);
    _lineShape->setVisible(true);
    _layer->getInternalLayer()->addShape(_shapeKey, _lineShape);
    _patternShape->setVisible(true);
    _layer->getInternalPatternLayer()->addShape(_shapeKey, _patternShape);
    _update = _engine->subscribe(AppEngineEventType::PreRender, this, &Route::onUpdate);
    _inScene = true;
    _engine->needDrawing();
}

void Route::_doHide() {
    // `_inScene` is set only after `_doShow` has found both shapes, so they are used below without
    // a null check.
    if (!_inScene) {
        return;
    }
    _inScene = false;
    _update.reset();
    const std::pair<scene::ILayer*, const std::shared_ptr<scene::IShape>*> parts[] = {
        {_layer->getInternalLayer(), &_lineShape},
        {_layer->getInternalPatternLayer(), &_patternShape}};
    for (const auto& [layer, shape] : parts) {
        (*shape)->setVisible(false);
        if (layer) {
            layer->removeShape(_shapeKey);
        }
    }
    _engine->needDrawing();
}

// False for the placeholder that `RouteLayer` makes with a null layer, so showing and hiding it do
// nothing.
bool Route::_hasLayer() const {
    return _layer && _layer->getInternalLayer();
}

}  // namespace orvex::app::api::route
