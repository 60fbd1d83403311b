#pragma once

#include <memory>

#include "base/event/Event.h"

namespace orvex::base::event {

struct ListenerTables;

/// Keeps a listener registered for as long as it lives; made by `IEventDispatcher::subscribe`.
///
/// Once it has ended the listener is never called again, not even by a delivery under way, so a
/// listener may safely capture the object that holds its subscription. It does not keep the
/// dispatcher alive and may outlive it. End it on the dispatcher's thread.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription() { reset(); }

    /// Disarms and removes the listener.
    void reset();

    /// True from `subscribe` until `reset`.
    explicit operator bool() const { return _plain || _oneParameter; }

private:
    friend class IEventDispatcher;

    Subscription(const std::shared_ptr<ListenerTables>& tables, EventType type)
        : _tables(tables), _type(type) {}

    std::weak_ptr<ListenerTables> _tables;
    EventType _type = 0;
    EventListener _plain;
    OneParameterEventListener _oneParameter;
};

}  // namespace orvex::base::event
