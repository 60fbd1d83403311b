/*
 * Keeps the info windows of one map view by name and has the engine create, remove and clear them.
 * Adding stores the window, sends its description and then links the window to the view, the
 * view's name, the manager and the update callback; _detach takes that link away again. Removing
 * and clearing tell the engine first and drop the windows here only when that has passed. The view
 * is held weakly, and without it adding, removing and clearing change nothing.
 */
#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/values/InfoWindowDescription.h"
#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

InfoWindowLayer::InfoWindowLayer(std::shared_ptr<bridge::MapGuiManagerProtocol> manager,
                                 const std::shared_ptr<ViewBase>& view)
    : _manager(std::move(manager)), _view(view) {}

// The application may hold windows longer than the layer lives, so their links are cut here.
// Nothing is sent to the engine.
InfoWindowLayer::~InfoWindowLayer() {
    removeAllItems();
}

std::optional<std::string> InfoWindowLayer::_viewName() const {
    const auto view = _view.lock();
    return view ? std::optional(view->viewName()) : std::nullopt;
}

// Leaves _guiItems alone and works from the name only. The outcome callback built in addInfoWindow
// uses it.
void InfoWindowLayer::_removeFromMap(const std::string& name) const {
    // Where memory is too short to send it, one line: the map holds it until the layer is cleared.
    detail::DoOrDrop("removeInfoWindow", [&] {
        if (const auto viewName = _viewName(); _manager && viewName) {
            _manager->removeInfoWindow(name, *viewName);
        }
    });
}

// Mirrors the four setters at the end of addInfoWindow. Whatever is linked there has to be cleared
// here too, or a window that has left the layer would go on using it.
void InfoWindowLayer::_detach(InfoWindow& window) {
    window.setView(nullptr);
    window.setViewName(std::nullopt);
    window.setManager(nullptr);
    window.setUpdateMade(nullptr);
}

// False can also mean that there is no view or no manager, or that the question could not be
// asked.
bool InfoWindowLayer::visible() const {
    return detail::AnswerOr(
        "InfoWindowLayer::visible",
        [&] {
            const auto viewName = _viewName();
            return _manager && viewName && _manager->getInfoWindowLayerVisible(*viewName);
        },
        false);
}

void InfoWindowLayer::setVisible(bool visible) {
    detail::DoOrDrop("InfoWindowLayer::setVisible", [&] {
        if (const auto viewName = _viewName(); _manager && viewName) {
            _manager->setInfoWindowLayerVisible(visible, *viewName);
        }
    });
}

// A null window, a view that is gone and a name already in use are all passed over silently. The
// first window of a name stays.
void InfoWindowLayer::addInfoWindow(const InfoWindowPtr& window) {
    const auto view = _view.lock();
    if (!window || !view || _guiItems.contains(window->name())) {
        return;
    }
    // What memory is too short for adds nothing: the window stays in no layer, to be added again.
    std::optional<std::string> viewName;
    std::function<void(bool)> updateMade;
    // Tells the undo step whether the entry in _guiItems is from this call.
    bool held = false;
    detail::AnswerOrNone(
        "addInfoWindow",
        [&] {
            viewName = view->viewName();
            // Held before the engine is asked, so that the outcome callback can find the window by
            // name even if it runs inside createInfoWindow.
            held = _guiItems.emplace(window->name(), window).second;
            if (_manager) {
                // The same outcome serves its updates, which may leave the map without it.
                auto made = detail::OnMade(
                    weak_from_this(), &InfoWindowLayer::_guiItems, window, window->name(),
                    [](InfoWindow& unmade) { _detach(unmade); },
                    [name = window->name()](InfoWindowLayer& layer) {
                        // Uses a copy of the name, since the callback can run after addInfoWindow
                        // has returned.
                        layer._removeFromMap(name);
                    });
                // Copied before made is moved into the create call, because the window needs a
                // callback of its own for later updates.
                updateMade = made;
                _manager->createInfoWindow(window->description(), *viewName, std::move(made));
            }
            return true;
        },
        [&] {
            if (held) {
                _guiItems.erase(window->name());
            }
            // The result of AnswerOrNone is not looked at, so an empty viewName is what tells the
            // code below that the add failed. It has to be reset because it is filled before the
            // steps that may fail.
            viewName.reset();
        },
        false);
    // Linking waits until the add has gone through, so a window that was not added is left without
    // ties to this layer.
    if (viewName) {
        window->setView(view);
        window->setViewName(std::move(viewName));
        window->setManager(_manager);
        window->setUpdateMade(std::move(updateMade));
    }
}

// Goes by name: the window held under that name is removed, whichever object was passed in.
void InfoWindowLayer::removeInfoWindow(const InfoWindowPtr& window) {
    if (window) {
        removeInfoWindow(window->name());
    }
}

void InfoWindowLayer::removeInfoWindow(const std::string& guiName) {
    std::optional<std::string> viewName;
    detail::DoOrDrop("removeInfoWindow", [&] { viewName = _viewName(); });
    const auto found = _guiItems.find(guiName);
    if (!viewName || found == _guiItems.end()) {
        return;
    }
    // A pointer of its own keeps the window alive past the erase, for _detach and for a guiName
    // that refers to the window's own name.
    const InfoWindowPtr window = found->second;
    // Where the removal could not be sent, the layer keeps the window, to be removed again.
    if (detail::Passed("removeInfoWindow", [&] {
            if (_manager) {
                _manager->removeInfoWindow(window->name(), *viewName);
            }
        })) {
        _guiItems.erase(found);
        _detach(*window);
    }
}

InfoWindowPtr InfoWindowLayer::getInfoWindow(const std::string& guiName) const {
    const auto found = _guiItems.find(guiName);
    return found != _guiItems.end() ? found->second : nullptr;
}

bool InfoWindowLayer::isInfoWindowExist(const std::string& guiName) const {
    return _guiItems.contains(guiName);
}

std::vector<InfoWindowPtr> InfoWindowLayer::getAllInfoWindows() const {
    return detail::AllOf("getAllInfoWindows", _guiItems);
}

// Passed is also true when there was no view, so sent tells the two cases apart. Without a view
// the windows are kept; with a view but no manager they are still dropped.
void InfoWindowLayer::clear() {
    bool sent = false;
    if (!detail::Passed("InfoWindowLayer::clear", [&] {
            const auto viewName = _viewName();
            if (!viewName) {
                return;
            }
            if (_manager) {
                _manager->clearAllInfoWindows(*viewName);
            }
            sent = true;
        })) {
        return;  // The layer keeps its windows, to be cleared again.
    }
    if (sent) {
        removeAllItems();
    }
}

// Sends nothing, as clear has told the engine beforehand. The items are moved to a local map and
// the member is cleared explicitly, because a moved-from map has no guaranteed content. The layer
// is thus already empty while its windows are being detached, and the local map keeps them alive
// until the end.
void InfoWindowLayer::removeAllItems() {
    const auto items = std::move(_guiItems);
    _guiItems.clear();
    for (const auto& [name, window] : items) {
        _detach(*window);
    }
}

}  // namespace orvex::maps
