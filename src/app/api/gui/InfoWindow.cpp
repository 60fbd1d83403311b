/*
 * Builds map callouts out of a body and a tail, and keeps them in step with what the application
 * asked for. An InfoWindow stores the wanted state in `_data` and `_shown`, and hands it to a
 * CustomInfoWindow panel when it is enabled and a panel can be had. The panel turns the body and
 * tail data into components and passes the view transform to the shader. Positions of a glide come
 * back through `setPositionFromAnimator`, and its arrival leaves through `onMoveArrived` to the
 * layer's click listener.
 */
#include "app/api/gui/InfoWindow.h"

#include <exception>

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayerBase.h"
#include "app/api/gui/Sprite.h"
#include "app/api/gui/animation/InfoWindowMoveAt.h"
#include "app/api/gui/component/GuiComponentBase.h"
#include "common/Log.h"
#include "graphics/renderable/IRenderable.h"
#include "image/ImageData.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"

namespace orvex::app::api::gui {

using graphics::effect::EffectParameterType;

builder::Data MakeDefaultTail() {
    auto tail = std::make_shared<builder::BitmapData>();
    tail->image = std::make_shared<image::ImageData>(1, 1, image::PixelFormat::RGBA);
    // A new image holds whatever its memory held.
    tail->image->fillColor(image::Color(0u));
    tail->origin = {Vertical::Bottom, Horizontal::Center};
    return tail;
}

void CustomInfoWindow::_doInitialize() {
    _clickables.clear();
    // Without a body no root is added and `_body` stays empty, which makes `updateViewTransform`
    // return early: the panel exists but has nothing to draw.
    if (!_data.body) {
        common::log2Error(common::kCoreTag, "info window %s has no body", getName().c_str());
        return;
    }
    _body = _data.body->build(this, _clickables);
    _tail = (_data.tail ? _data.tail : MakeDefaultTail())->build(this, _clickables);
    const double scale = _data.scaleWithDisplay ? getDisplayScale() : 1.0;
    _body->setDpScale(scale);
    _tail->setDpScale(scale);
    // Set before the body becomes a root, so its first vertices already carry the offset;
    // otherwise `updateViewTransform` would find a difference and have them written a second time.
    _body->setStartPixels(_bodyStart());
    addRootComponent(_body);
    addRootComponent(_tail);
}

void CustomInfoWindow::_doRelease() {
    for (const Component& root : {_body, _tail}) {
        if (root) {
            root->release();
        }
    }
    _body.reset();
    _tail.reset();
    _clickables.clear();
}

void CustomInfoWindow::_doClickable() {
    ListenToWidgets(_clickables, getRootComponents(), _data.clickListener, true);
}

void CustomInfoWindow::_doUnclickable() {
    ListenToWidgets(_clickables, getRootComponents(), _data.clickListener, false);
}

// Gives the start that lands on the body offset, in pixels, once the shader has scaled it. The
// scale is undone before the turn because the shader applies it last. With no turn, an offset of
// (10, -20), a display scale of 2 and a view scale of 2 give (20, -40), then (10, -20), which the
// shader doubles back to (20, -40). An axis scaled to zero yields 0 instead of a division by zero.
math::Vector2f CustomInfoWindow::_bodyStart() const {
    const float s = _data.scaleWithDisplay ? getDisplayScale() : 1.0f;
    const IGui::ViewTransform& transform = getViewTransform();
    const math::Vector2f offset = _data.bodyOffset * s;
    // The shader turns a vertex by the conjugate of the orientation and then scales it: undo both.
    const math::Vector3f unscaled(transform.scale.x != 0.0f ? offset.x / transform.scale.x : 0.0f,
                                  transform.scale.y != 0.0f ? offset.y / transform.scale.y : 0.0f,
                                  0.0f);
    const math::Quaternionf& q = transform.orientation;
    const math::Vector3f start = rotate_vector({-q.x, -q.y, -q.z, q.w}, unscaled);
    return {start.x, start.y};
}

void CustomInfoWindow::updateViewTransform() {
    const auto renderable = getRenderable(0);
    if (!_shape || !_body || !renderable) {
        return;
    }
    // The parameters below wait for the second run, so a new scale is not applied to vertices made
    // for the old one. That run finds the start equal and goes on.
    if (const math::Vector2f start = _bodyStart(); start != _body->getStartPixels()) {
        // A new turn or scale moves the body within the panel: its vertices are written again,
        // and this runs once more.
        _body->setStartPixels(start);
        invalidate();
        return;
    }
    const float s = _data.scaleWithDisplay ? getDisplayScale() : 1.0f;
    const IGui::ViewTransform& transform = getViewTransform();
    const math::Vector2f t = _data.tailOffset * s;
    const math::Vector2f a = transform.anchor * s;
    const math::Vector4f turn(transform.orientation.x, transform.orientation.y,
                              transform.orientation.z, transform.orientation.w);
    renderable->setParameter(EffectParameterType::PixelTranslationScale,
                             {t.x, t.y, transform.scale.x, transform.scale.y});
    renderable->setParameter(EffectParameterType::PixelAnchor, {a.x, a.y, 1.0f, 1.0f});
    renderable->setParameter(EffectParameterType::PixelRotation, turn);
    _engine->needDrawing();
}

std::shared_ptr<CustomInfoWindow> MakeInfoWindowPanel(IAppEngine* engine,
                                                      view::IRenderView* renderView,
                                                      scene::ILayer* layer, const std::string& id,
                                                      CustomInfoWindow::Data data, int zOrder,
                                                      const math::Vector3d& position) {
    auto panel = std::make_shared<CustomInfoWindow>(engine, renderView, id);
    // `_doInitialize` reads the data, so it must be in place before `initialize`; the shape is
    // used only after that call.
    panel->setData(data);
    panel->setLayer(layer);
    panel->setZOrder(zOrder);
    panel->setClickable(true);
    panel->initialize();
    panel->getPanelShape()->setPosition(position);
    panel->getPanelShape()->updateTransform();
    return panel;
}

InfoWindow::InfoWindow(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
                       const InfoWindowData& data)
    : ApiObjectBase(engine, renderView, data.id),
      _layer(layer),
      _data(data),
      _mover(std::make_shared<animation::InfoWindowMoveAt>(engine, renderView, this)) {}

InfoWindow::~InfoWindow() = default;

// Records the wish even while disabled: `_doEnable` then shows the panel. Without a layer nothing
// is recorded, so `isShow` stays false.
void InfoWindow::show() {
    if (_shown || !_layer || !_layer->getLayer()) {
        return;
    }
    _shown = true;
    if (isEnable() && _ensurePanel()) {
        _panel->setZOrder(_data.zOrder);
        _panel->show();
    }
}

// Clearing `_shown` while disabled keeps `_doEnable` from bringing the window back.
void InfoWindow::hide() {
    if (!_shown || !_layer || !_layer->getLayer()) {
        return;
    }
    _shown = false;
    if (isEnable() && _panel) {
        _panel->hide();
    }
}

// A hidden or disabled window only stores the value; `show` and `_doEnable` pass it on to the
// panel.
void InfoWindow::setZOrder(int zOrder) {
    _data.zOrder = zOrder;
    if (isEnable() && _shown && _ensurePanel()) {
        _panel->setZOrder(zOrder);
    }
}

base::toolkit::SizeU InfoWindow::getViewSize() const {
    return isEnable() && _panel ? _panel->getViewSize() : base::toolkit::SizeU{0, 0};
}

std::shared_ptr<component::GuiComponentBase> InfoWindow::findComponent(
    const std::string& id) const {
    return _panel ? _panel->findComponent(id) : nullptr;
}

void InfoWindow::setPosition(const math::Vector3d& position) {
    // Ends a glide, and leaves the mover ready for the next one.
    if (isInitialize()) {
        _mover->stop();
    }
    // Stored after the stop, so that anything the mover may write while stopping is overwritten by
    // the new position.
    _data.position = position;
    if (isEnable()) {
        _place();
    }
}

void InfoWindow::moveAt(const math::Vector3d& target, std::uint32_t milliseconds) {
    if (isInitialize() && _ensurePanel()) {
        _mover->moveAt(target, milliseconds);
    }
}

// Leaves the mover alone, because `setPosition` would stop the glide at its own first step.
void InfoWindow::setPositionFromAnimator(const math::Vector3d& position) {
    _data.position = position;
    if (isEnable()) {
        _place();
    }
}

void InfoWindow::updateSpriteTransform(const math::Matrix4d& projectionView) {
    if (_panel && _panel->isShow()) {
        _panel->updateSpriteTransform(projectionView);
    }
}

std::shared_ptr<scene::IShape> InfoWindow::getShape() const {
    return _panel ? _panel->getPanelShape() : nullptr;
}

// Sent through the listener that the panel's widgets also use, so arrivals and taps travel the
// same way to the application. It carries the stored position, and is dropped if the panel or the
// listener is missing.
void InfoWindow::onMoveArrived() {
    const auto& listener = _layer ? _layer->getGlobalClickListener() : nullptr;
    if (!listener || !_panel) {
        return;
    }
    event::GuiApplicationEvent arrived(_panel.get(), event::GuiApplicationEventType::Moved);
    arrived.setGui(_panel.get(), _panel->getName());
    arrived.setRenderView(_renderView);
    arrived.setPosition(_data.position);
    (*listener)(arrived);
}

void InfoWindow::_place() {
    if (!_ensurePanel()) {
        return;
    }
    _panel->getPanelShape()->setPosition(_data.position);
    _panel->getPanelShape()->updateTransform();
    _engine->needDrawing();
}

// An exception on the way leaves `_panel` empty, because the assignment comes last. `_ensurePanel`
// catches it, whereas `_doInitialize` lets it reach its caller.
void InfoWindow::_makePanel() {
    _panel = MakeInfoWindowPanel(_engine, _renderView, _layer->getLayer(), getId(),
                                 {.body = _data.body,
                                  .tail = _data.tail,
                                  .bodyOffset = _data.bodyOffset,
                                  .tailOffset = _data.tailOffset,
                                  .clickListener = _layer->getGlobalClickListener(),
                                  .scaleWithDisplay = _data.scaleWithDisplay},
                                 _data.zOrder, _data.position);
}

// Builds the panel on demand and tells whether there is one. A failed build is logged and answered
// with false, and since nothing marks the failure, the next call tries again.
bool InfoWindow::_ensurePanel() {
    if (_panel) {
        return true;
    }
    // The layer's default window is never initialized, and stays without a panel.
    if (!isInitialize() || !_renderView) {
        return false;
    }
    try {
        _makePanel();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "fail to build info window %s: %s", getId().c_str(),
                          error.what());
    }
    return _panel != nullptr;
}

void InfoWindow::_doInitialize() {
    InitializeWhole(*_mover);
    _makePanel();
}

// The mover goes first, as it works on a window whose panel is about to vanish. Dropping the body
// and tail ends this window's hold on the component data.
void InfoWindow::_doRelease() {
    _mover->release();
    if (_panel) {
        _panel->release();
    }
    _panel.reset();
    _data.body.reset();
    _data.tail.reset();
}

void InfoWindow::_doEnable() {
    _mover->enable();
    if (_shown && _ensurePanel()) {
        _panel->setZOrder(_data.zOrder);
        _panel->show();
    }
}

// `_shown` stays set, so that enabling shows the window again. The order mirrors `_doEnable`:
// panel first, mover last.
void InfoWindow::_doDisable() {
    if (_shown && _panel) {
        _panel->hide();
    }
    _mover->disable();
}

}  // namespace orvex::app::api::gui
