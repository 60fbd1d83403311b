#include <orvex/maps/Event.h>

#include <algorithm>
#include <limits>

#include "common/Log.h"
#include "public_api/values/ShortOfMemory.h"

namespace orvex::maps {

namespace {

/// The mark of a handler that has not been removed.
constexpr std::uint64_t kListed = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void detail::EventHandlers::add(std::shared_ptr<OXInvocable> handler) {
    _entries.push_back({std::move(handler), kListed});
}

void detail::EventHandlers::remove(const OXInvocable* handler) noexcept {
    if (_raising == 0) {
        std::erase_if(_entries, [&](const Entry& entry) { return entry.handler.get() == handler; });
        return;
    }
    for (Entry& entry : _entries) {
        if (entry.handler.get() == handler && entry.removedAt == kListed) {
            entry.removedAt = ++_clock;
        }
    }
}

void detail::EventHandlers::raise(const void* param) {
    // Only handlers are added while it runs, at the end, so that the first `count` keep their
    // places; it reads each afresh, as an addition may move them all.
    const std::size_t count = _entries.size();
    const std::uint64_t began = ++_clock;
    struct Walking {
        EventHandlers& handlers;
        explicit Walking(EventHandlers& list) : handlers(list) { ++handlers._raising; }
        ~Walking() {
            if (--handlers._raising == 0) {
                std::erase_if(handlers._entries,
                              [](const Entry& entry) { return entry.removedAt != kListed; });
            }
        }
    } walking(*this);
    for (std::size_t i = 0; i < count; ++i) {
        if (_entries[i].removedAt < began) {
            continue;  // Removed before this raising began, by a handler of an outer one.
        }
        // Held while it runs, which may remove it.
        const std::shared_ptr<OXInvocable> handler = _entries[i].handler;
        try {
            handler->invoke(param);
        } catch (const std::bad_alloc&) {
            common::log2Error(common::kApiTag,
                              "an event handler ran short of memory: the next ones are called");
        }
    }
}

void detail::LogHandlerNotAdded() noexcept {
    detail::LogShortOfMemory("add...EventHandler");
}

void DisposableEventHandler::dispose() const {
    const auto handlers = _event.lock();
    const auto entry = _entry.lock();
    if (handlers && entry) {
        handlers->remove(entry.get());
    }
}

}  // namespace orvex::maps
