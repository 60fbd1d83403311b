/*
 * Puts the map provider's mark on the view as a single picture and keeps its reference point
 * inside the viewport. `Logo` holds the wanted position and builds a `LogoGui` panel from it;
 * while shown, it listens for viewport changes and asks the panel to place itself again.
 */
#include "app/api/gui/Logo.h"

#include <algorithm>

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayerBase.h"
#include "app/api/gui/component/Bitmap.h"
#include "content/asset/AssetManager.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api::gui {

namespace {

constexpr char kImage[] = "svc/images/ci.png";
constexpr int kZOrder = 1000;
constexpr math::Vector2f kPosition(25.0f, 25.0f);

}  // namespace

void LogoGui::_doInitialize() {
    _logo = std::make_shared<component::Bitmap>(this, getName());
    _logo->setImage(_renderView->getAssetManager()->getImageDataResource(kImage, false));
    _logo->setOrigin({Vertical::Center, Horizontal::Center});
    addRootComponent(_logo);
}

void LogoGui::updateLogo() {
    updateViewTransform();
    updateSpriteTransform();
    _engine->needDrawing();
}

// Takes the base position and clamps it to the viewport's right and bottom edges and to zero: in a
// viewport 800 wide starting at 0, an x of 825 becomes 800 and one of -10 becomes 0.
math::Vector2f LogoGui::_getViewPositionFromOrigin(const math::Vector2f& position,
                                                   const LayoutInfo& origin,
                                                   const math::Vector2f& size) {
    const math::Vector2f p = SpriteGuiBase::_getViewPositionFromOrigin(position, origin, size);
    const auto& view = _renderView->getViewport().getRectangle();
    return {std::max(std::min(p.x, static_cast<float>(view.x + view.width)), 0.0f),
            std::max(std::min(p.y, static_cast<float>(view.y + view.height)), 0.0f)};
}

Logo::Logo(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer)
    : SystemSprite(engine, renderView, layer, kId, kZOrder, "logo") {
    _viewTransform.position = kPosition;
    _viewTransform.positionOrigin = {Vertical::Bottom, Horizontal::Right};
}

void Logo::_makePanel() {
    auto panel = std::make_shared<LogoGui>(_engine, _renderView, getId());
    panel->setLayer(_layer->getLayer());
    panel->initialize();
    panel->setZOrder(_zOrder);
    panel->setViewPositionOrigin(_viewTransform.positionOrigin);
    panel->setViewPosition(_viewTransform.position);
    panel->updateViewTransform();
    // Kept only when finished, so an exception above leaves no half-made panel behind.
    _panel = std::move(panel);
}

void Logo::_doInitialize() {
    _makePanel();
}

void Logo::_doRelease() {
    // Dropped first, so that no viewport change reaches a panel being released.
    _resize.reset();
    _releasePanel();
}

void Logo::_doShow() {
    if (!_ensurePanel()) {
        return;
    }
    _panel->show();
    // A resize while hidden goes unheard, but the panel places itself anew in its own `_doShow`,
    // so nothing is missed.
    _resize = _renderView->subscribe(view::RenderViewEventType::ViewportChanged, this,
                                     &Logo::onResizeViewport);
}

void Logo::_doHide() {
    _resize.reset();
    if (_panel) {
        _panel->hide();
    }
}

void Logo::onResizeViewport() {
    if (_shown && _panel) {
        _panel->updateLogo();
    }
}

}  // namespace orvex::app::api::gui
