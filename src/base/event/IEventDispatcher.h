#pragma once

#include <concepts>
#include <memory>
#include <utility>

#include "base/event/Event.h"
#include "base/event/Subscription.h"
#include "base/object/IObject.h"

namespace orvex::base::event {

/// Delivers events to the listeners of their type, in the order of registration. Used on one thread
/// at a time.
///
/// Plain and one-parameter listeners are independent: each form of `dispatch` reaches its own. A
/// listener may do anything to the dispatcher that calls it. Additions and removals for a type that
/// is being delivered wait, in call order, until the outermost delivery of that form has ended.
class IEventDispatcher : public object::IObject {
public:
    /// Registers a listener. One that is added twice is called twice.
    virtual void addEventListener(EventType type, const EventListener& listener) = 0;
    virtual void addEventListener(EventType type, const OneParameterEventListener& listener) = 0;

    /// Removes every registration of a listener for `type`.
    virtual void removeEventListener(EventType type, const EventListener& listener) = 0;
    virtual void removeEventListener(EventType type, const OneParameterEventListener& listener) = 0;

    /// Removes all listeners.
    virtual void clear() = 0;

    /// A listener's exception ends the delivery and reaches the caller.
    virtual void dispatch(const Event& event) = 0;
    virtual void dispatch(const Event& event,
                          const std::shared_ptr<object::IObject>& parameter) = 0;

    /// Events dispatched between a deactivation and the next activation are lost.
    virtual void activateDispatch() = 0;
    virtual void deactivateDispatch() = 0;

    /// Returns the live list of plain listeners, or a new empty list if `type` has never had one.
    virtual std::shared_ptr<EventListenerList> getEventListeners(EventType type) = 0;

    /// Listens until the result is destroyed. The callable takes nothing or `(const E&)` to be a
    /// plain listener, and `(const E&, const std::shared_ptr<IObject>&)` to be a one-parameter one.
    /// `E` is the class of the events that this dispatcher raises for `type`.
    ///
    ///     _moved = camera.subscribe<CameraEvent>(Moved, [this](const CameraEvent& e) { ... });
    template <std::derived_from<Event> E = Event, class Callable>
    Subscription subscribe(EventTypeName auto type, Callable callable) {
        using Parameter = const std::shared_ptr<object::IObject>&;
        if constexpr (std::invocable<Callable&, const E&>) {
            return _subscribe(ToEventType(type),
                              std::make_shared<EventDelegate>(
                                  [call = std::move(callable)](const Event& event) mutable {
                                      call(static_cast<const E&>(event));
                                  }));
        } else if constexpr (std::invocable<Callable&, const E&, Parameter>) {
            return _subscribe(
                ToEventType(type),
                std::make_shared<OneParameterEventDelegate>(
                    [call = std::move(callable)](const Event& event, Parameter parameter) mutable {
                        call(static_cast<const E&>(event), parameter);
                    }));
        } else {
            return subscribe(type, [call = std::move(callable)](const Event&) mutable { call(); });
        }
    }

    /// The same for a method, whose first parameter gives the event's class.
    ///
    ///     _update = engine.subscribe(Update, this, &Animator::_onUpdate);
    template <class Owner, class Class, std::derived_from<Event> E, class... Rest>
    Subscription subscribe(EventTypeName auto type, Owner* owner,
                           void (Class::*method)(const E&, Rest...)) {
        return subscribe<E>(type, [owner, method](const E& event, Rest... rest) {
            (owner->*method)(event, rest...);
        });
    }

    template <class Owner, class Class>
    Subscription subscribe(EventTypeName auto type, Owner* owner, void (Class::*method)()) {
        return subscribe(type, [owner, method] { (owner->*method)(); });
    }

protected:
    /// Returns the tables, making them if this is their first use.
    virtual const std::shared_ptr<ListenerTables>& _getListenerTables() = 0;

private:
    Subscription _subscribe(EventType type, EventListener listener);
    Subscription _subscribe(EventType type, OneParameterEventListener listener);
};

}  // namespace orvex::base::event
