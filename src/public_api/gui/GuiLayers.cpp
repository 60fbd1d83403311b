#include <orvex/maps/Gui.h>
#include <orvex/maps/ViewBase.h>

#include <utility>

#include "public_api/values/ShortOfMemory.h"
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
    return detail::AnswerOr(
        "SpriteGuiLayer::visible",
        [&] {
            const auto viewName = _viewName();
            return _manager && viewName && _manager->getSpriteGuiLayerVisible(*viewName);
        },
        false);
}

void SpriteGuiLayer::setVisible(bool visible) {
    detail::DoOrDrop("SpriteGuiLayer::setVisible", [&] {
        if (const auto viewName = _viewName(); _manager && viewName) {
            _manager->setSpriteGuiLayerVisible(visible, *viewName);
        }
    });
}

void SpriteGuiLayer::addSpriteGui(const std::shared_ptr<SpriteGui>& gui) {
    const auto view = _view.lock();
    if (!gui || !view || _guiItems.contains(gui->name())) {
        return;
    }
    // What memory is too short for adds nothing: the GUI stays in no layer, to be added again.
    std::optional<std::string> viewName;
    std::function<void(bool)> updateMade;
    bool held = false;
    detail::AnswerOrNone(
        "addSpriteGui",
        [&] {
            viewName = view->viewName();
            held = _guiItems.emplace(gui->name(), gui).second;
            if (_manager) {
                // Sent before the GUI knows its layer, so nothing that this sets off reaches the
                // map twice.
                // The same outcome serves its updates, which may leave the map without it.
                auto made = detail::OnMade(
                    weak_from_this(), &SpriteGuiLayer::_guiItems, gui, gui->name(),
                    [](SpriteGui& unmade) { _detach(unmade); },
                    [name = gui->name()](SpriteGuiLayer& layer) { layer._removeFromMap(name); });
                updateMade = made;
                _manager->createSpriteGui(gui->_description, *viewName, std::move(made));
            }
            return true;
        },
        [&] {
            if (held) {
                _guiItems.erase(gui->name());
            }
            viewName.reset();
        },
        false);
    if (viewName) {
        gui->setView(view);
        gui->setViewName(std::move(viewName));
        gui->setManager(_manager);
        gui->setUpdateMade(std::move(updateMade));
    }
}

void SpriteGuiLayer::removeSpriteGui(const std::shared_ptr<SpriteGui>& gui) {
    if (gui) {
        removeSpriteGui(gui->name());
    }
}

void SpriteGuiLayer::removeSpriteGui(const std::string& guiName) {
    std::optional<std::string> viewName;
    detail::DoOrDrop("removeSpriteGui", [&] { viewName = _viewName(); });
    const auto found = _guiItems.find(guiName);
    if (!viewName || found == _guiItems.end()) {
        return;
    }
    const std::shared_ptr<SpriteGui> gui = found->second;
    // Where the removal could not be sent, the layer keeps the GUI, to be removed again.
    if (detail::Passed("removeSpriteGui", [&] {
            if (_manager) {
                _manager->removeSpriteGui(gui->name(), *viewName);
            }
        })) {
        _detach(*gui);
        _guiItems.erase(found);
    }
}

std::shared_ptr<SpriteGui> SpriteGuiLayer::getSpriteGui(const std::string& guiName) const {
    const auto found = _guiItems.find(guiName);
    return found != _guiItems.end() ? found->second : nullptr;
}

bool SpriteGuiLayer::isSpriteGuiExist(const std::string& guiName) const {
    return _guiItems.contains(guiName);
}

std::vector<std::shared_ptr<SpriteGui>> SpriteGuiLayer::getAllSpriteGuis() const {
    return detail::AllOf("getAllSpriteGuis", _guiItems);
}

void SpriteGuiLayer::clear() {
    bool sent = false;
    if (!detail::Passed("SpriteGuiLayer::clear", [&] {
            const auto viewName = _viewName();
            if (!viewName) {
                return;
            }
            if (_manager) {
                _manager->clearAllSprites(*viewName);
            }
            sent = true;
        })) {
        return;  // The layer keeps its GUIs, to be cleared again.
    }
    if (sent) {
        removeAllItems();
    }
}

void SpriteGuiLayer::removeAllItems() {
    const auto items = std::move(_guiItems);
    _guiItems.clear();
    for (const auto& [name, gui] : items) {
        _detach(*gui);
    }
}

void SpriteGuiLayer::_removeFromMap(const std::string& name) const {
    // Where memory is too short to send it, one line: the map holds it until the layer is cleared.
    detail::DoOrDrop("removeSpriteGui", [&] {
        if (const auto viewName = _viewName(); _manager && viewName) {
            _manager->removeSpriteGui(name, *viewName);
        }
    });
}

void SpriteGuiLayer::_detach(SpriteGui& gui) {
    gui.setView(nullptr);
    gui.setViewName(std::nullopt);
    gui.setManager(nullptr);
    gui.setUpdateMade(nullptr);
}

}  // namespace orvex::maps
