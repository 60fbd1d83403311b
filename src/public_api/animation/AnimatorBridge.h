#pragma once

#include <orvex/maps/Animator.h>
#include <orvex/maps/ViewBase.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::maps {

/// The bridge manager that an animator's call goes to, asked anew for each call, and the name of
/// its view. None once the view has gone or the bridge lacks the manager.
template <class Protocol>
struct AnimatorBridge {
    static std::optional<AnimatorBridge> Of(const std::weak_ptr<ViewBase>& weakView) {
        const auto view = weakView.lock();
        if (!view || !view->engineInterface()) {
            return std::nullopt;
        }
        auto manager = view->engineInterface()->template fetch<Protocol>();
        if (!manager) {
            return std::nullopt;
        }
        return AnimatorBridge{std::move(manager), view->viewName()};
    }

    std::shared_ptr<Protocol> manager;
    std::string viewName;
};

/// What the engine runs when a started animation stops: the animator's stop callback as it is
/// then, while the animator exists. A run that its manager's removal stopped calls back too, after
/// the animator has let go of its map; the bridge runs nothing once the map itself has gone.
template <class Kind>
std::function<void()> StopCompletion(std::weak_ptr<Kind> animator,
                                     Animator::StopCallback Kind::*callback) {
    return [animator = std::move(animator), callback] {
        const auto held = animator.lock();
        if (!held) {
            return;
        }
        // A copy: the callback may replace itself.
        if (const Animator::StopCallback call = (*held).*callback) {
            call(held);
        }
    };
}

}  // namespace orvex::maps
