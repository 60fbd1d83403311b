#pragma once

#include <memory>

#include "base/event/IEventDispatcher.h"
#include "base/event/ListenerTable.h"
#include "base/object/ObjectBase.h"

namespace orvex::base::event {

/// Implements the operations of `IEventDispatcher` for interface `I`. Every node, shape and tile is
/// a dispatcher, so one without listeners costs a null pointer and a flag.
///
/// Nothing here says `override`, not even the destructor, because `I` may declare only some of the
/// operations.
template <class I>
class EventDispatcherBase : public object::ObjectBase<I> {
public:
    EventDispatcherBase() = default;
    EventDispatcherBase(const EventDispatcherBase&) = delete;
    EventDispatcherBase& operator=(const EventDispatcherBase&) = delete;
    ~EventDispatcherBase() { EventDispatcherBase::clear(); }

    virtual void addEventListener(EventType type, const EventListener& listener) {
        _getListenerTables()->plain.add(type, listener);
    }

    virtual void addEventListener(EventType type, const OneParameterEventListener& listener) {
        _getListenerTables()->oneParameter.add(type, listener);
    }

    virtual void removeEventListener(EventType type, const EventListener& listener) {
        if (_listenerTables) {
            _listenerTables->plain.remove(type, listener);
        }
    }

    virtual void removeEventListener(EventType type, const OneParameterEventListener& listener) {
        if (_listenerTables) {
            _listenerTables->oneParameter.remove(type, listener);
        }
    }

    virtual void clear() {
        if (const auto tables = _listenerTables) {
            tables->clear();
        }
    }

    virtual void dispatch(const Event& event) {
        if (const auto tables = _tablesToDeliver()) {
            tables->plain.deliver(event);
        }
    }

    virtual void dispatch(const Event& event, const std::shared_ptr<object::IObject>& parameter) {
        if (const auto tables = _tablesToDeliver()) {
            tables->oneParameter.deliver(event, parameter);
        }
    }

    virtual void activateDispatch() { _isDispatchActive = true; }
    virtual void deactivateDispatch() { _isDispatchActive = false; }

    virtual std::shared_ptr<EventListenerList> getEventListeners(EventType type) {
        const auto live = _listenerTables ? _listenerTables->plain.find(type) : nullptr;
        return live ? live : std::make_shared<EventListenerList>();
    }

protected:
    virtual const std::shared_ptr<ListenerTables>& _getListenerTables() {
        if (!_listenerTables) {
            _listenerTables = std::make_shared<ListenerTables>();
        }
        return _listenerTables;
    }

private:
    /// A share of the tables, which stays good if a listener destroys this dispatcher.
    std::shared_ptr<ListenerTables> _tablesToDeliver() const {
        return _isDispatchActive ? _listenerTables : nullptr;
    }

    std::shared_ptr<ListenerTables> _listenerTables;
    bool _isDispatchActive = true;
};

}  // namespace orvex::base::event
