#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/values/InfoWindowDescription.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

InfoWindowLayer::InfoWindowLayer(std::shared_ptr<bridge::MapGuiManagerProtocol> manager,
                                 const std::shared_ptr<ViewBase>& view)
    : _manager(std::move(manager)), _view(view) {}

InfoWindowLayer::~InfoWindowLayer() {
    removeAllItems();
}

std::optional<std::string> InfoWindowLayer::_viewName() const {
    const auto view = _view.lock();
    return view ? std::optional(view->viewName()) : std::nullopt;
}

void InfoWindowLayer::_detach(InfoWindow& window) const {
    window.setView(nullptr);
    window.setViewName(std::nullopt);
    window.setManager(nullptr);
}

bool InfoWindowLayer::visible() const {
    const auto viewName = _viewName();
    return _manager && viewName && _manager->getInfoWindowLayerVisible(*viewName);
}

void InfoWindowLayer::setVisible(bool visible) {
    if (const auto viewName = _viewName(); _manager && viewName) {
        _manager->setInfoWindowLayerVisible(visible, *viewName);
    }
}

void InfoWindowLayer::addInfoWindow(const InfoWindowPtr& window) {
    const auto view = _view.lock();
    if (!window || !view || _guiItems.contains(window->name())) {
        return;
    }
    if (_manager) {
        _manager->createInfoWindow(window->description(), view->viewName());
    }
    window->setView(view);
    window->setViewName(view->viewName());
    window->setManager(_manager);
    _guiItems.emplace(window->name(), window);
}

void InfoWindowLayer::removeInfoWindow(const InfoWindowPtr& window) {
    if (window) {
        removeInfoWindow(window->name());
    }
}

void InfoWindowLayer::removeInfoWindow(const std::string& guiName) {
    const auto viewName = _viewName();
    const auto found = _guiItems.find(guiName);
    if (!viewName || found == _guiItems.end()) {
        return;
    }
    const InfoWindowPtr window = found->second;
    _guiItems.erase(found);
    if (_manager) {
        _manager->removeInfoWindow(window->name(), *viewName);
    }
    _detach(*window);
}

InfoWindowPtr InfoWindowLayer::getInfoWindow(const std::string& guiName) const {
    const auto found = _guiItems.find(guiName);
    return found != _guiItems.end() ? found->second : nullptr;
}

bool InfoWindowLayer::isInfoWindowExist(const std::string& guiName) const {
    return _guiItems.contains(guiName);
}

std::vector<InfoWindowPtr> InfoWindowLayer::getAllInfoWindows() const {
    std::vector<InfoWindowPtr> windows;
    windows.reserve(_guiItems.size());
    for (const auto& [name, window] : _guiItems) {
        windows.push_back(window);
    }
    return windows;
}

void InfoWindowLayer::clear() {
    const auto viewName = _viewName();
    if (!viewName) {
        return;
    }
    removeAllItems();
    if (_manager) {
        _manager->clearAllInfoWindows(*viewName);
    }
}

void InfoWindowLayer::removeAllItems() {
    const auto items = std::move(_guiItems);
    _guiItems.clear();
    for (const auto& [name, window] : items) {
        _detach(*window);
    }
}

}  // namespace orvex::maps
