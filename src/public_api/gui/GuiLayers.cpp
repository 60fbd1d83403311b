#include <orvex/maps/Gui.h>
#include <orvex/maps/ViewBase.h>

#include <utility>

#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

SpriteGuiLayer::SpriteGuiLayer(std::shared_ptr<bridge::MapGuiManagerProtocol> manager,
                               const std::shared_ptr<ViewBase>& view)
    : _manager(std::move(manager)), _view(view) {}

std::optional<std::string> SpriteGuiLayer::_viewName() const {
    if (const auto view = _view.lock()) {
        return view->viewName();
    }
    return std::nullopt;
}

bool SpriteGuiLayer::visible() const {
    const auto viewName = _viewName();
    return _manager && viewName && _manager->getSpriteGuiLayerVisible(*viewName);
}

void SpriteGuiLayer::setVisible(bool visible) {
    if (const auto viewName = _viewName(); _manager && viewName) {
        _manager->setSpriteGuiLayerVisible(visible, *viewName);
    }
}

void SpriteGuiLayer::addSpriteGui(const std::shared_ptr<SpriteGui>& gui) {
    const auto view = _view.lock();
    if (!gui || !view || _guiItems.contains(gui->name())) {
        return;
    }
    if (_manager) {
        // Sent before the GUI knows its layer, so nothing that this sets off reaches the map twice.
        _manager->createSpriteGui(gui->_description, view->viewName());
    }
    gui->setView(view);
    gui->setViewName(view->viewName());
    gui->setManager(_manager);
    _guiItems.emplace(gui->name(), gui);
}

void SpriteGuiLayer::removeSpriteGui(const std::shared_ptr<SpriteGui>& gui) {
    if (gui) {
        removeSpriteGui(gui->name());
    }
}

void SpriteGuiLayer::removeSpriteGui(const std::string& guiName) {
    const auto viewName = _viewName();
    const auto found = _guiItems.find(guiName);
    if (!viewName || found == _guiItems.end()) {
        return;
    }
    const std::shared_ptr<SpriteGui> gui = found->second;
    if (_manager) {
        _manager->removeSpriteGui(gui->name(), *viewName);
    }
    _detach(*gui);
    _guiItems.erase(gui->name());
}

std::shared_ptr<SpriteGui> SpriteGuiLayer::getSpriteGui(const std::string& guiName) const {
    const auto found = _guiItems.find(guiName);
    return found != _guiItems.end() ? found->second : nullptr;
}

bool SpriteGuiLayer::isSpriteGuiExist(const std::string& guiName) const {
    return _guiItems.contains(guiName);
}

std::vector<std::shared_ptr<SpriteGui>> SpriteGuiLayer::getAllSpriteGuis() const {
    std::vector<std::shared_ptr<SpriteGui>> all;
    all.reserve(_guiItems.size());
    for (const auto& [name, gui] : _guiItems) {
        all.push_back(gui);
    }
    return all;
}

void SpriteGuiLayer::clear() {
    const auto viewName = _viewName();
    if (!viewName) {
        return;
    }
    removeAllItems();
    if (_manager) {
        _manager->clearAllSprites(*viewName);
    }
}

void SpriteGuiLayer::removeAllItems() {
    const auto items = std::move(_guiItems);
    _guiItems.clear();
    for (const auto& [name, gui] : items) {
        _detach(*gui);
    }
}

void SpriteGuiLayer::_detach(SpriteGui& gui) const {
    gui.setView(nullptr);
    gui.setViewName(std::nullopt);
    gui.setManager(nullptr);
}

}  // namespace orvex::maps
