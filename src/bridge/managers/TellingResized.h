#pragma once

#include <memory>
#include <new>

#include <orvex/maps/NativeEventDelegate.h>

namespace orvex::bridge {

/// Gives a view the host's new rectangle by `resize`, then tells the host that the engine took it.
/// Where memory runs short as the view's listeners hear of it, the view keeps the rectangle and
/// takes it whole at its next update: the host is told all the same, and the failure goes on.
template <class Resize>
void TellingResized(const std::weak_ptr<ViewChangeDelegate>& host, Resize resize) {
    const auto tell = [&host] {
        if (const auto delegate = host.lock()) {
            delegate->resizeCallback();
        }
    };
    try {
        resize();
    } catch (const std::bad_alloc&) {
        tell();
        throw;
    }
    tell();
}

}  // namespace orvex::bridge
