#include "base/event/IEventDispatcher.h"

namespace orvex::base::event {

Subscription IEventDispatcher::_subscribe(EventType type, EventListener listener) {
    addEventListener(type, listener);
    Subscription subscription(_getListenerTables(), type);
    subscription._plain = std::move(listener);
    return subscription;
}

Subscription IEventDispatcher::_subscribe(EventType type, OneParameterEventListener listener) {
    addEventListener(type, listener);
    Subscription subscription(_getListenerTables(), type);
    subscription._oneParameter = std::move(listener);
    return subscription;
}

}  // namespace orvex::base::event
