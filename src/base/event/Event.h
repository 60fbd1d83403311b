#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/functional/Delegate.h"
#include "base/object/ObjectBase.h"

namespace orvex::base::event {

/// The key under which listeners are registered. Each dispatcher numbers its own events from 0.
using EventType = std::uint32_t;

/// An event type as its owner spells it: an enumerator, or the number itself.
template <class T>
concept EventTypeName = std::is_enum_v<T> || std::is_integral_v<T>;

constexpr EventType ToEventType(EventTypeName auto type) {
    return static_cast<EventType>(type);
}

/// Names what happened; subclasses add the payload. An owner may keep one event and reuse it, but
/// leaves it alone while it is being delivered.
class Event : public object::ObjectBase<object::IObject> {
public:
    Event() = default;
    Event(object::IObject* sender, EventTypeName auto type, std::int32_t detail = 0)
        : sender(sender), type(ToEventType(type)), detail(detail) {}

    void setType(EventTypeName auto name) { type = ToEventType(name); }
    bool is(EventTypeName auto name) const { return type == ToEventType(name); }

    /// Who raises the event. Not owned; may be null.
    object::IObject* sender = nullptr;
    EventType type = 0;
    /// A code that only the sender and its listeners understand.
    std::int32_t detail = 0;
};

/// A plain listener takes the event.
using EventDelegate = functional::Delegate<void(const Event&)>;
using EventListener = std::shared_ptr<EventDelegate>;
using EventListenerList = std::vector<EventListener>;

/// A one-parameter listener also takes a result object that travels with the event.
using OneParameterEventDelegate =
    functional::Delegate<void(const Event&, const std::shared_ptr<object::IObject>&)>;
using OneParameterEventListener = std::shared_ptr<OneParameterEventDelegate>;

}  // namespace orvex::base::event
