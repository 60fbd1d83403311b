/*
 * Builds the logo and its billboard layer at initialization, then follows the view through two
 * subscriptions held while enabled. showLogo serves both the outside call and the retry: where the
 * logo is still hidden afterwards, it records a debt in _owed, and the engine's update event leads
 * _onFrame back to it once a try is due. Initialization must come first, since enabling uses the
 * layer.
 */
#include "panorama/app/api/WayscapeSystemGuiManager.h"

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/Logo.h"
#include "common/Log.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api {

namespace {

/// Points from the bottom right corner.
constexpr math::Vector2f kLogoOffset(25.0f, 25.0f);

}  // namespace

WayscapeSystemGuiManager::~WayscapeSystemGuiManager() = default;

void WayscapeSystemGuiManager::_doInitialize() {
    // A layer of its own: the view's other billboard layers must not share its name.
    _layer = MakeBillboardSpriteLayer(_engine, _renderView, _renderView->getName() + "_logo_layer");
    _layer->setZOrder(kLayerZOrder);
    _logo = std::make_shared<gui::LogoGui>(_engine, _renderView, "wayscape_logoGui");
    _logo->setLayer(_layer.get());
    _logo->initialize();
    _logo->setViewPositionOrigin({gui::Vertical::Bottom, gui::Horizontal::Right});
    _logo->setViewPosition(kLogoOffset);
}

void WayscapeSystemGuiManager::showLogo() {
    if (!_logo) {
        return;
    }
    _logo->show();
    if (!_logo->isShow()) {
        _owed.owe();  // It has said why.
    }
}

void WayscapeSystemGuiManager::_onFrame() noexcept {
    if (!_owed.isDue()) {
        return;
    }
    try {
        showLogo();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the logo is not shown: %s", error.what());
    }
    // Reached whether showLogo returned or threw a std::exception, so a failed try is reported
    // too.
    _owed.tried();
}

void WayscapeSystemGuiManager::onResizeViewport() {
    if (_logo) {
        _logo->updateLogo();
    }
}

void WayscapeSystemGuiManager::_doEnable() {
    EnableBillboardSpriteLayer(_renderView, _layer.get());
    _resized = _renderView->subscribe(view::RenderViewEventType::ViewportChanged, this,
                                      &WayscapeSystemGuiManager::onResizeViewport);
    _frame =
        _engine->subscribe(AppEngineEventType::Update, this, &WayscapeSystemGuiManager::_onFrame);
}

// A logo still owed stays owed, but without the frame subscription nothing retries it until the
// next enable.
void WayscapeSystemGuiManager::_doDisable() {
    DisableBillboardSpriteLayer(_renderView, _layer.get());
    _resized.reset();
    _frame.reset();
}

void WayscapeSystemGuiManager::_doRelease() {
    // Each member is emptied before its object is released, so showLogo and onResizeViewport find
    // null from then on. The logo goes before the layer, to which it holds a raw pointer.
    if (const auto logo = std::exchange(_logo, nullptr)) {
        logo->release();
    }
    if (const auto layer = std::exchange(_layer, nullptr)) {
        layer->release();
    }
    _resized.reset();
    _frame.reset();
    _owed.clear();
}

}  // namespace orvex::app::api
