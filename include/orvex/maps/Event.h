#pragma once

// Events with any number of handlers. UI thread only.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace orvex::maps {

/// Refers to an item without keeping it alive.
template <class T>
using WeakObject = std::weak_ptr<T>;

/// What every `add...EventHandler` takes beside its target:
///  - a member function of the target, as in `&Host::onTap`;
///  - a callable that takes the target and the parameter;
///  - or a callable that takes just the parameter.
///
/// The target is held weakly. The handler is called only while the target exists, and the target
/// lasts until the call returns, so a lambda may capture it by plain pointer.
template <class Handler, class Target, class Param>
concept EventHandler =
    std::invocable<Handler&, Target&, const Param&> || std::invocable<Handler&, const Param&>;

namespace detail {

/// A handler and its target, with their types hidden.
class OXInvocable {
public:
    virtual ~OXInvocable() = default;

    /// `param` points to the event's parameter.
    virtual void invoke(const void* param) = 0;
};

template <class Target, class Param, class Handler>
class OXEventHandlerWrapper final : public OXInvocable {
public:
    OXEventHandlerWrapper(std::weak_ptr<Target> target, Handler handler)
        : _target(std::move(target)), _handler(std::move(handler)) {}

    void invoke(const void* param) override {
        const std::shared_ptr<Target> target = _target.lock();
        if (!target) {
            return;
        }
        const Param& value = *static_cast<const Param*>(param);
        if constexpr (std::invocable<Handler&, Target&, const Param&>) {
            std::invoke(_handler, *target, value);
        } else {
            std::invoke(_handler, value);
        }
    }

private:
    std::weak_ptr<Target> _target;
    Handler _handler;
};

/// The handlers of one event, in the order of their addition. A raising calls those listed when it
/// begins, each once, whatever they add or remove meanwhile, and allocates nothing for it: a
/// handler removed during a raising keeps its place, marked with the time of its removal, until no
/// raising walks the list. UI thread only.
class EventHandlers {
public:
    /// Throws `std::bad_alloc` where memory is too short, having added nothing.
    void add(std::shared_ptr<OXInvocable> handler);
    /// Harmless for a handler that is not listed, or removed already.
    void remove(const OXInvocable* handler) noexcept;
    /// Where memory runs short in a handler, it has done what it could, with one error line, and
    /// the next handlers are still called. What else a handler throws is the host's own, and
    /// passes on once this raising is over.
    void raise(const void* param);

private:
    struct Entry {
        std::shared_ptr<OXInvocable> handler;
        /// When it was removed, on the list's own clock, during a raising.
        std::uint64_t removedAt;
    };

    std::vector<Entry> _entries;
    /// Moves on as each raising begins and as each handler is removed during one.
    std::uint64_t _clock = 0;
    /// How many raisings walk the list now, as a handler may raise its event again.
    int _raising = 0;
};

/// The error line of a handler that memory was too short to add. Allocates nothing.
void LogHandlerNotAdded() noexcept;

}  // namespace detail

/// Can take one handler off its event again. Letting go of it leaves the handler in place.
class DisposableEventHandler {
public:
    /// Stands for no handler.
    DisposableEventHandler() = default;

    /// Removes the handler. If the event is being raised, the handler still gets that one call.
    /// Harmless when the handler or its event has gone.
    void dispose() const;

private:
    template <class Param>
    friend class OXEvent;

    DisposableEventHandler(std::weak_ptr<detail::EventHandlers> event,
                           std::weak_ptr<detail::OXInvocable> entry)
        : _event(std::move(event)), _entry(std::move(entry)) {}

    std::weak_ptr<detail::EventHandlers> _event;
    std::weak_ptr<detail::OXInvocable> _entry;
};

/// One kind of happening of a view or an item. Its owner keeps it private and offers an
/// `add...EventHandler` for it.
template <class Param>
class OXEvent {
public:
    OXEvent() = default;
    OXEvent(const OXEvent&) = delete;
    OXEvent& operator=(const OXEvent&) = delete;

    /// Every addition is an entry of its own, even with the same target and handler. Where memory
    /// is too short for it, the handler is not added, with one error line, and the token stands
    /// for no handler: the same call made again once memory is back adds it.
    template <class Target, EventHandler<Target, Param> Handler>
    DisposableEventHandler addHandler(const std::shared_ptr<Target>& target, Handler handler) {
        try {
            if (!_eventHandlers) {
                _eventHandlers = std::make_shared<detail::EventHandlers>();
            }
            using Wrapper = detail::OXEventHandlerWrapper<Target, Param, Handler>;
            auto entry = std::make_shared<Wrapper>(target, std::move(handler));
            _eventHandlers->add(entry);
            return {_eventHandlers, std::move(entry)};
        } catch (const std::bad_alloc&) {
            detail::LogHandlerNotAdded();
            return {};
        }
    }

    /// Calls the handlers in the order of their addition. What they add or remove counts from the
    /// next raising. Allocates nothing of its own, so that no handler is lost to a short memory.
    void raise(const Param& param) const {
        // Held across the handlers, which may let go of the event's owner.
        if (const std::shared_ptr<detail::EventHandlers> handlers = _eventHandlers) {
            handlers->raise(std::addressof(param));
        }
    }

    /// Their tokens stay harmless.
    void removeAllHandlers() { _eventHandlers.reset(); }

private:
    /// Made with the first handler, as most events of most items never get one.
    std::shared_ptr<detail::EventHandlers> _eventHandlers;
};

}  // namespace orvex::maps
