#include "base/event/ListenerTable.h"

#include <algorithm>
#include <cstddef>
#include <new>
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
    Entry* const entry = _findEntry(event.type);
    if (!entry) {
        return;
    }
    // The walk touches every listener anyway, so the retired ones leave before it.
    if (entry->retired > 0 && !_mustWait(event.type)) {
        _dropRetired(*entry);
    }
    const std::shared_ptr<List> listeners = entry->listeners;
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
auto ListenerTable<Parameters...>::_findEntry(EventType type) -> Entry* {
    const auto entry = std::ranges::find(_entries, type, &Entry::type);
    return entry != _entries.end() ? &*entry : nullptr;
}

template <class... Parameters>
void ListenerTable<Parameters...>::_dropRetired(Entry& entry) {
    std::erase_if(*entry.listeners,
                  [](const Listener& listener) { return !listener || !listener->isArmed(); });
    entry.retired = 0;
}

template <class... Parameters>
auto ListenerTable<Parameters...>::find(EventType type) const -> std::shared_ptr<List> {
    const auto entry = std::ranges::find(_entries, type, &Entry::type);
    return entry != _entries.end() ? entry->listeners : nullptr;
}

template <class... Parameters>
void ListenerTable<Parameters...>::_request(Change change) {
    if (_mustWait(change.type)) {
        if (change.action == Action::Add) {
            _reserveFor(change.type);
        }
        try {
            _queuedChanges.push_back(change);
        } catch (const std::bad_alloc&) {
            // A subscription that ends (in a destructor, often) cannot wait for want of memory:
            // its listener, disarmed, stays in the list as a retired one, which the next walk
            // drops. An addition that cannot wait fails as it would have.
            if (change.action == Action::Add || !change.listener || change.listener->isArmed()) {
                throw;
            }
            if (Entry* const entry = _findEntry(change.type)) {
                ++entry->retired;
            }
        }
    } else {
        _apply(change);
    }
}

template <class... Parameters>
void ListenerTable<Parameters...>::_reserveFor(EventType type) {
    // The queued changes are applied as the delivery ends, in a destructor, where a failure would
    // end the program: an addition that waits takes its entry and its place in the list now, and
    // fails here, as one that does not wait would.
    Entry* entry = _findEntry(type);
    if (!entry) {
        entry = &_entries.emplace_back(Entry{type, std::make_shared<List>()});
    }
    const auto waiting = std::ranges::count_if(_queuedChanges, [type](const Change& queued) {
        return queued.type == type && queued.action == Action::Add;
    });
    entry->listeners->reserve(entry->listeners->size() + static_cast<std::size_t>(waiting) + 1);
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
    Entry* entry = _findEntry(change.type);
    if (change.action == Action::Add) {
        if (!entry) {
            entry = &_entries.emplace_back(Entry{change.type, std::make_shared<List>()});
        }
        entry->listeners->push_back(change.listener);
    } else if (entry) {
        if (change.listener && !change.listener->isArmed()) {
            // Disarmed for good, so it may stay until the next walk, or until the retired make up
            // half the list: a removal costs no search, and a list of thousands stays cheap.
            if (2 * ++entry->retired >= entry->listeners->size()) {
                _dropRetired(*entry);
            }
        } else {
            std::erase(*entry->listeners, change.listener);
        }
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
