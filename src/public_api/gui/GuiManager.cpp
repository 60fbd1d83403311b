/*
 * Gives the application one entry point to a map view's GUI: the sprite and info window layers,
 * the info window animators, and the scale bar, compass and logo. Changes to the bar, compass and
 * logo, and animator removals, go through _send, which looks up the name of the weakly held view
 * and calls the engine's manager with it, or skips the call once the view is gone. The two layers
 * get the same manager and view at construction and keep their own items, while the animators are
 * held here by id. After dispose the view is released and these calls no longer reach the engine.
 */
#include <orvex/maps/GuiManager.h>
#include <orvex/maps/ViewBase.h>

#include <string_view>
#include <utility>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/EngineInterfaceProtocol.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

namespace {

/// The engine's names of the host's sprite GUIs begin with this.
constexpr std::string_view kSpritePrefix = "sg_";
/// And those of its info windows with this.
constexpr std::string_view kInfoWindowPrefix = "iw_";

}  // namespace

// Both layers are built from _manager, so it has to be declared ahead of them in the class:
// members are initialised in declaration order, not in the order written here. engineInterface is
// used at once and must not be null.
GuiManager::GuiManager(const std::shared_ptr<ViewBase>& view,
                       const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface)
    : _view(view),
      _manager(engineInterface->fetch<bridge::MapGuiManagerProtocol>()),
      _spriteGuiLayer(std::make_shared<SpriteGuiLayer>(_manager, view)),
      _infoWindowLayer(std::make_shared<InfoWindowLayer>(_manager, view)) {}

// Gives nullopt once the view has been destroyed or dispose has let go of it.
std::optional<std::string> GuiManager::viewName() const {
    if (const auto view = _view.lock()) {
        return view->viewName();
    }
    return std::nullopt;
}

// The prefix picks the layer and is cut off before the lookup: "sg_menu" asks the sprite layer for
// "menu", and "iw_menu" asks the info window layer for the same name. A name with neither prefix
// gives null, as does any name after dispose has dropped the layers.
std::shared_ptr<GuiBase> GuiManager::getGui(const std::string& guiName) const {
    return detail::AnswerOr(
        "GuiManager::getGui",
        [&]() -> std::shared_ptr<GuiBase> {
            if (guiName.starts_with(kSpritePrefix) && _spriteGuiLayer) {
                return _spriteGuiLayer->getSpriteGui(guiName.substr(kSpritePrefix.size()));
            }
            if (guiName.starts_with(kInfoWindowPrefix) && _infoWindowLayer) {
                return _infoWindowLayer->getInfoWindow(guiName.substr(kInfoWindowPrefix.size()));
            }
            return nullptr;
        },
        std::shared_ptr<GuiBase>());
}

/// Whether the change was passed on, or there was no map to pass it to.
template <class Send>
bool GuiManager::_send(const char* what, Send send) const {
    // With no view or no manager, send is not run and the call still counts as passed, so the
    // removals below go on to drop their animators here.
    return detail::Passed(what, [&] {
        if (const auto name = viewName(); name && _manager) {
            send(*_manager, *name);
        }
    });
}

// An id already held returns its animator and ignores the new effect. Only a DropAnimationEffect
// is accepted: with any other effect, without the view or without the manager the answer is null
// and nothing is stored or sent.
std::shared_ptr<InfoWindowAnimator> GuiManager::addInfoWindowAnimator(
    const std::string& animatorID, const InfoWindowAnimationEffect& effect) {
    if (auto held = getInfoWindowAnimator(animatorID)) {
        return held;
    }
    const auto* drop = dynamic_cast<const DropAnimationEffect*>(&effect);
    const auto view = _view.lock();
    if (!drop || !view || !_manager) {
        return nullptr;
    }
    // Set once this call has put its entry in the map, so that the undo step erases that entry and
    // does nothing if the failure came before it.
    bool held = false;
    return detail::AnswerOrNone(
        "addInfoWindowAnimator",
        [&] {
            auto animator = std::make_shared<InfoWindowAnimator>(view, animatorID);
            // Stored before the engine is asked, so that the outcome callback, which works on
            // _animators by id, finds the entry even if it runs inside the create call.
            held = _animators.emplace(animatorID, animator).second;
            _manager->createInfoWindowAnimator(
                animatorID, drop->interpolation(), drop->playCount(), drop->pixelHeight(),
                drop->hideAtStop(), view->viewName(),
                detail::OnMade(weak_from_this(), &GuiManager::_animators, animator, animatorID,
                               [](InfoWindowAnimator& made) { made.setView(nullptr); }));
            return animator;
        },
        [&] {
            if (held) {
                _animators.erase(animatorID);
            }
        },
        std::shared_ptr<InfoWindowAnimator>());
}

void GuiManager::removeInfoWindowAnimator(const std::string& animatorID) {
    const auto found = _animators.find(animatorID);
    if (found == _animators.end()) {
        return;
    }
    // Where the removal could not be sent, the animator is kept, to be removed again.
    if (!_send("GuiManager::removeInfoWindowAnimator", [&](auto& manager, const std::string& view) {
            manager.removeInfoWindowAnimator(animatorID, view);
        })) {
        return;
    }
    // The view is cut first: the erase invalidates found and may release the last reference to the
    // animator. An application that still holds the animator is left with one that has no view.
    found->second->setView(nullptr);
    _animators.erase(found);
}

void GuiManager::clearAllInfoWindowAnimators() {
    if (!_send("GuiManager::clearAllInfoWindowAnimators",
               [](auto& manager, const std::string& view) {
                   manager.clearAllInfoWindowAnimators(view);
               })) {
        return;
    }
    // The exchange empties _animators before the first setView call. The loop walks the old map, a
    // temporary that lives until the loop ends.
    for (const auto& [id, animator] : std::exchange(_animators, {})) {
        animator->setView(nullptr);
    }
}

std::shared_ptr<InfoWindowAnimator> GuiManager::getInfoWindowAnimator(
    const std::string& animatorID) const {
    const auto found = _animators.find(animatorID);
    return found != _animators.end() ? found->second : nullptr;
}

// This and the other scale bar, compass and logo calls ignore the result of _send. A change that
// could not be passed on is dropped, and there is no state here to put back.
void GuiManager::showScaleBar() {
    _send("GuiManager::showScaleBar",
          [](auto& manager, const std::string& view) { manager.showScaleBar(view); });
}

void GuiManager::hideScaleBar() {
    _send("GuiManager::hideScaleBar",
          [](auto& manager, const std::string& view) { manager.hideScaleBar(view); });
}

void GuiManager::setScaleBarPosition(const GuiAlignment& origin, const Point& position) {
    _send("GuiManager::setScaleBarPosition", [&](auto& manager, const std::string& view) {
        manager.setScaleBarPosition(origin, position, view);
    });
}

void GuiManager::setScaleBarAutoDisappear(bool autoDisappear) {
    _send("GuiManager::setScaleBarAutoDisappear", [&](auto& manager, const std::string& view) {
        manager.setScaleBarAutoDisappear(autoDisappear, view);
    });
}

void GuiManager::setScaleBarFadeInOutOptions(const FadeInOutOptions& options) {
    _send("GuiManager::setScaleBarFadeInOutOptions", [&](auto& manager, const std::string& view) {
        manager.setScaleBarFadeInOutOptions(options, view);
    });
}

void GuiManager::showCompass() {
    _send("GuiManager::showCompass",
          [](auto& manager, const std::string& view) { manager.showCompass(view); });
}

void GuiManager::hideCompass() {
    _send("GuiManager::hideCompass",
          [](auto& manager, const std::string& view) { manager.hideCompass(view); });
}

void GuiManager::setCompassPosition(const GuiAlignment& origin, const Point& position) {
    _send("GuiManager::setCompassPosition", [&](auto& manager, const std::string& view) {
        manager.setCompassPosition(origin, position, view);
    });
}

void GuiManager::setLogoPosition(const GuiAlignment& origin, const Point& position) {
    _send("GuiManager::setLogoPosition", [&](auto& manager, const std::string& view) {
        manager.setLogoPosition(origin, position, view);
    });
}

// Each layer is emptied explicitly, because resetting a shared_ptr destroys the layer only when
// nobody else holds it. A second call finds both pointers null and skips them.
void GuiManager::dispose() {
    if (_spriteGuiLayer) {
        _spriteGuiLayer->removeAllItems();
    }
    if (_infoWindowLayer) {
        _infoWindowLayer->removeAllItems();
    }
    _spriteGuiLayer.reset();
    _infoWindowLayer.reset();
    // The animators keep their map: they go on while the application holds them and it exists.
    _animators.clear();
    // From here viewName() gives nullopt, so _send skips its calls and addInfoWindowAnimator
    // returns null, although _manager itself stays set.
    _view.reset();
}

}  // namespace orvex::maps
