/*
 * Starting, stopping, filling and clearing an animator of info windows all become calls to the GUI
 * manager of the view's bridge, each carrying the animator's ID and the view's name. Windows go
 * over by name, and the running state is asked of the manager rather than tracked here. Once the
 * view has gone, these calls do nothing and isStart answers false.
 */
#include <orvex/maps/Animator.h>
#include <orvex/maps/InfoWindow.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/animation/AnimatorBridge.h"
#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapGuiManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapGuiManagerProtocol;

// Null entries are left out and the rest keep their order, duplicates included: windows a, null, a
// give the names a, a.
std::vector<std::string> NamesOf(const std::vector<std::shared_ptr<InfoWindow>>& windows) {
    std::vector<std::string> names;
    names.reserve(windows.size());
    for (const auto& window : windows) {
        if (window) {
            names.push_back(window->name());
        }
    }
    return names;
}

}  // namespace

InfoWindowAnimator::InfoWindowAnimator(const std::shared_ptr<ViewBase>& view,
                                       std::string animatorID)
    : _view(view), _animatorID(std::move(animatorID)) {}

void InfoWindowAnimator::start() {
    detail::DoOrDrop("InfoWindowAnimator::start", [&] {
        if (const auto bridge = AnimatorBridge<Protocol>::Of(_view)) {
            // The completion holds the animator weakly, so a started run does not keep it alive.
            // For an animator that no shared_ptr owns, weak_from_this() is empty and the callback
            // would never run.
            bridge->manager->startAnimator(
                _animatorID, bridge->viewName,
                StopCompletion(weak_from_this(), &InfoWindowAnimator::_callback));
        }
    });
}

void InfoWindowAnimator::setStopCallback(StopCallback callback) {
    // The completion reads this field when the run stops, so a callback set after start() still
    // takes effect.
    _callback = std::move(callback);
}

void InfoWindowAnimator::stop() {
    detail::DoOrDrop("InfoWindowAnimator::stop", [&] {
        if (const auto bridge = AnimatorBridge<Protocol>::Of(_view)) {
            bridge->manager->stopAnimator(_animatorID, bridge->viewName);
        }
    });
}

void InfoWindowAnimator::addInfoWindow(const std::shared_ptr<InfoWindow>& infoWindow) {
    detail::DoOrDrop("InfoWindowAnimator::addInfoWindow", [&] { addInfoWindows({infoWindow}); });
}

void InfoWindowAnimator::addInfoWindows(
    const std::vector<std::shared_ptr<InfoWindow>>& infoWindows) {
    detail::DoOrDrop("InfoWindowAnimator::addInfoWindows", [&] {
        if (const auto bridge = AnimatorBridge<Protocol>::Of(_view)) {
            bridge->manager->addInfoWindows(NamesOf(infoWindows), _animatorID, bridge->viewName);
        }
    });
}

void InfoWindowAnimator::clearAllInfoWindows() {
    detail::DoOrDrop("InfoWindowAnimator::clearAllInfoWindows", [&] {
        if (const auto bridge = AnimatorBridge<Protocol>::Of(_view)) {
            bridge->manager->clearAllInfoWindowsInAnimator(_animatorID, bridge->viewName);
        }
    });
}

bool InfoWindowAnimator::isStart() const {
    return detail::AnswerOr(
        "InfoWindowAnimator::isStart",
        [&]() -> bool {
            const auto bridge = AnimatorBridge<Protocol>::Of(_view);
            return bridge && bridge->manager->getIsStartAnimator(_animatorID, bridge->viewName);
        },
        bool());
}

}  // namespace orvex::maps
