#include <orvex/maps/Event.h>

#include "public_api/values/ShortOfMemory.h"

namespace orvex::maps {

void detail::InvokeAll(EventHandlers snapshot, const void* param) {
    for (const auto& entry : snapshot) {
        entry->invoke(param);
    }
}

void detail::LogHandlerNotAdded() noexcept {
    detail::LogShortOfMemory("add...EventHandler");
}

void DisposableEventHandler::dispose() const {
    const auto handlers = _event.lock();
    const auto entry = _entry.lock();
    if (handlers && entry) {
        std::erase(*handlers, entry);
    }
}

}  // namespace orvex::maps
