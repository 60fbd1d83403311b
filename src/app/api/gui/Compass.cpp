#include "app/api/gui/Compass.h"

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayerBase.h"
#include "app/api/gui/component/Button.h"
#include "app/api/map/MapCameraManager.h"
#include "content/asset/AssetManager.h"
#include "graphics/renderable/IRenderable.h"
#include "math/algebra/EulerAngle.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::app::api::gui {

using graphics::effect::EffectParameterType;

namespace {

constexpr char kImage[] = "svc/images/gui/bitmap/map_ico_compass.png";
constexpr int kZOrder = 1000;
constexpr math::Vector2f kPosition(25.0f, 25.0f);

}  // namespace

void CompassGui::_doInitialize() {
    _button = std::make_shared<component::Button>(this, getName());
    _button->setImage(_option.image);
    _button->setOrigin({Vertical::Center, Horizontal::Center});
    addRootComponent(_button);
}

void CompassGui::_doClickable() {
    if (_button && _option.clickListener) {
        _button->addEventListener(base::event::ToEventType(event::GuiApplicationEventType::Clicked),
                                  _option.clickListener);
    }
}

void CompassGui::_doUnclickable() {
    if (_button && _option.clickListener) {
        _button->removeEventListener(
            base::event::ToEventType(event::GuiApplicationEventType::Clicked),
            _option.clickListener);
    }
}

void CompassGui::updateDirection(float heading) {
    if (heading == _direction || !getRenderable(0)) {
        return;
    }
    const math::Quaternionf q = math::EulerAnglef(0.0f, 0.0f, heading).toQuaternion().inverseCopy();
    getRenderable(0)->setParameter(EffectParameterType::PixelRotation, {q.x, q.y, q.z, q.w});
    _direction = heading;
    _engine->needDrawing();
}

void CompassGui::updateViewTransform() {
    if (!_button || !getRenderable(0)) {
        return;
    }
    const math::Vector2f p =
        _getViewPositionFromOrigin(getViewPosition(), _button->getOrigin(), _button->getViewSize());
    const math::Vector2f& scale = getViewScale();
    getRenderable(0)->setParameter(EffectParameterType::PixelTranslationScale,
                                   {p.x, p.y, scale.x, scale.y});
    _engine->needDrawing();
}

Compass::Compass(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer)
    : SystemSprite(engine, renderView, layer, kId, kZOrder, "compass") {
    _viewTransform.position = kPosition;
    _viewTransform.positionOrigin = {Vertical::Top, Horizontal::Right};
}

float Compass::_heading() const {
    return static_cast<float>(
        _renderView->getSceneManager()->getCamera()->getEulerOrientation().roll);
}

void Compass::_makePanel() {
    auto panel = std::make_shared<CompassGui>(_engine, _renderView, getId());
    panel->setOption(
        {_renderView->getAssetManager()->getImageDataResource(kImage, false), _clickListener});
    panel->setLayer(_layer->getLayer());
    panel->initialize();
    panel->setClickable(true);
    panel->setZOrder(_zOrder);
    panel->setViewPositionOrigin(_viewTransform.positionOrigin);
    panel->setViewPosition(_viewTransform.position);
    panel->updateViewTransform();
    _panel = std::move(panel);
}

void Compass::_doInitialize() {
    _clickListener = std::make_shared<base::event::EventDelegate>(
        [this](const base::event::Event& event) { onClick(event); });
    _makePanel();
}

void Compass::_doRelease() {
    _cameraUpdated.reset();
    _releasePanel();
}

void Compass::_doShow() {
    if (!_ensurePanel()) {
        return;
    }
    _panel->updateDirection(_heading());
    _panel->show();
    _cameraUpdated = _renderView->getSceneManager()->getCamera()->subscribe(
        scene::node::NodeEventType::TransformUpdated, this, &Compass::onCameraUpdated);
}

void Compass::_doHide() {
    _cameraUpdated.reset();
    if (_panel) {
        _panel->hide();
    }
}

void Compass::onCameraUpdated(const base::event::Event&) {
    if (_panel) {
        _panel->updateDirection(_heading());
    }
}

void Compass::onClick(const base::event::Event& event) {
    if (_backToNorthOnClick) {
        if (const auto camera = MapCameraManager::Get(_engine, _renderView)) {
            camera->getBackNorth(false);
        }
    }
    if (_layer) {
        if (const auto& listener = _layer->getGlobalClickListener()) {
            (*listener)(event);
        }
    }
}

}  // namespace orvex::app::api::gui
