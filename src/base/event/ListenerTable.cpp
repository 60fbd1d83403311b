#include "base/event/ListenerTable.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace orvex::base::event {

/// Marks a type as being delivered, however the delivery ends. Nested ones form a chain on the
/// stack.
template <class... Parameters>
class ListenerTable<Parameters...>::Delivery {
public:
    Delivery(ListenerTable& table, EventType type)
        : type(type), outer(std::exchange(table._innermostDelivery, this)), _table(table) {}

    ~Delivery() {
        _table._innermostDelivery = outer;
        if (outer == nullptr && !_table._queuedChanges.empty()) {
            _table._doModifyListnerTable();
        }
    }

    const EventType type;
    const Delivery* const outer;

private:
    ListenerTable& _table;
};

template <class... Parameters>
void ListenerTable<Parameters...>::add(EventType type, const Listener& listener) {
    _request({Action::Add, type, listener});
}

template <class... Parameters>
void ListenerTable<Parameters...>::remove(EventType type, const Listener& listener) {
    _request({Action::Remove, type, listener});
}

template <class... Parameters>
void ListenerTable<Parameters...>::clear() {
    // What a listener has captured may use this table as it dies, so everything leaves it first.
    const auto changes = std::exchange(_queuedChanges, {});
    for (const Entry& entry : std::exchange(_entries, {})) {
        entry.listeners->clear();
    }
}

template <class... Parameters>
void ListenerTable<Parameters...>::deliver(const Event& event, Parameters... parameters) {
    const std::shared_ptr<List> listeners = find(event.type);
    if (!listeners) {
        return;
    }
    const Delivery delivery(*this, event.type);
    // By index and with a share of each listener, because `clear` may empty the list under the
    // walk.
    for (std::size_t i = 0; i < listeners->size(); ++i) {
        const Listener listener = (*listeners)[i];
        if (listener && listener->isArmed()) {
            (*listener)(event, parameters...);
        }
    }
}

template <class... Parameters>
auto ListenerTable<Parameters...>::find(EventType type) const -> std::shared_ptr<List> {
    const auto entry = std::ranges::find(_entries, type, &Entry::type);
    return entry != _entries.end() ? entry->listeners : nullptr;
}

template <class... Parameters>
void ListenerTable<Parameters...>::_request(Change change) {
    if (_mustWait(change.type)) {
        _queuedChanges.push_back(std::move(change));
    } else {
        _apply(change);
    }
}

template <class... Parameters>
bool ListenerTable<Parameters...>::_mustWait(EventType type) const {
    for (const Delivery* delivery = _innermostDelivery; delivery; delivery = delivery->outer) {
        if (delivery->type == type) {
            return true;
        }
    }
    // A change may not overtake one that a finished inner delivery has left waiting.
    return std::ranges::find(_queuedChanges, type, &Change::type) != _queuedChanges.end();
}

template <class... Parameters>
void ListenerTable<Parameters...>::_apply(const Change& change) {
    std::shared_ptr<List> listeners = find(change.type);
    if (change.action == Action::Add) {
        if (!listeners) {
            listeners = std::make_shared<List>();
            _entries.push_back({change.type, listeners});
        }
        listeners->push_back(change.listener);
    } else if (listeners) {
        std::erase(*listeners, change.listener);
    }
}

template <class... Parameters>
void ListenerTable<Parameters...>::_doModifyListnerTable() {
    for (const Change& change : std::exchange(_queuedChanges, {})) {
        _apply(change);
    }
}

template class ListenerTable<>;
template class ListenerTable<const std::shared_ptr<object::IObject>&>;

}  // namespace orvex::base::event
