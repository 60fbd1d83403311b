#include <orvex/maps/GuiManager.h>
#include <orvex/maps/ViewBase.h>

#include <string_view>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

namespace {

/// The engine's names of the host's sprite GUIs begin with this.
constexpr std::string_view kSpritePrefix = "sg_";
/// And those of its info windows with this.
constexpr std::string_view kInfoWindowPrefix = "iw_";

}  // namespace

GuiManager::GuiManager(const std::shared_ptr<ViewBase>& view,
                       const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface)
    : _view(view),
      _manager(engineInterface->fetch<bridge::MapGuiManagerProtocol>()),
      _spriteGuiLayer(std::make_shared<SpriteGuiLayer>(_manager, view)),
      _infoWindowLayer(std::make_shared<InfoWindowLayer>(_manager, view)) {}

std::optional<std::string> GuiManager::viewName() const {
    if (const auto view = _view.lock()) {
        return view->viewName();
    }
    return std::nullopt;
}

std::shared_ptr<GuiBase> GuiManager::getGui(const std::string& guiName) const {
    if (guiName.starts_with(kSpritePrefix) && _spriteGuiLayer) {
        return _spriteGuiLayer->getSpriteGui(guiName.substr(kSpritePrefix.size()));
    }
    if (guiName.starts_with(kInfoWindowPrefix) && _infoWindowLayer) {
        return _infoWindowLayer->getInfoWindow(guiName.substr(kInfoWindowPrefix.size()));
    }
    return nullptr;
}

template <class Send>
void GuiManager::_send(Send send) const {
    if (const auto name = viewName(); name && _manager) {
        send(*_manager, *name);
    }
}

void GuiManager::showScaleBar() {
    _send([](auto& manager, const std::string& view) { manager.showScaleBar(view); });
}

void GuiManager::hideScaleBar() {
    _send([](auto& manager, const std::string& view) { manager.hideScaleBar(view); });
}

void GuiManager::setScaleBarPosition(const GuiAlignment& origin, const Point& position) {
    _send([&](auto& manager, const std::string& view) {
        manager.setScaleBarPosition(origin, position, view);
    });
}

void GuiManager::setScaleBarAutoDisappear(bool autoDisappear) {
    _send([&](auto& manager, const std::string& view) {
        manager.setScaleBarAutoDisappear(autoDisappear, view);
    });
}

void GuiManager::setScaleBarFadeInOutOptions(const FadeInOutOptions& options) {
    _send([&](auto& manager, const std::string& view) {
        manager.setScaleBarFadeInOutOptions(options, view);
    });
}

void GuiManager::showCompass() {
    _send([](auto& manager, const std::string& view) { manager.showCompass(view); });
}

void GuiManager::hideCompass() {
    _send([](auto& manager, const std::string& view) { manager.hideCompass(view); });
}

void GuiManager::setCompassPosition(const GuiAlignment& origin, const Point& position) {
    _send([&](auto& manager, const std::string& view) {
        manager.setCompassPosition(origin, position, view);
    });
}

void GuiManager::setLogoPosition(const GuiAlignment& origin, const Point& position) {
    _send([&](auto& manager, const std::string& view) {
        manager.setLogoPosition(origin, position, view);
    });
}

void GuiManager::dispose() {
    if (_spriteGuiLayer) {
        _spriteGuiLayer->removeAllItems();
    }
    if (_infoWindowLayer) {
        _infoWindowLayer->removeAllItems();
    }
    _spriteGuiLayer.reset();
    _infoWindowLayer.reset();
    _view.reset();
}

}  // namespace orvex::maps
