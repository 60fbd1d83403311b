#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/event/Event.h"

namespace orvex::base::event {

/// The listeners of one form, by event type, with the rules for changing them during a delivery.
/// `Parameters` is what a listener takes after the event.
template <class... Parameters>
class ListenerTable {
public:
    using Listener = std::shared_ptr<functional::Delegate<void(const Event&, Parameters...)>>;
    using List = std::vector<Listener>;

    /// An addition of the type under delivery waits until that delivery ends, having taken its room
    /// beforehand: where memory is too short it throws `std::bad_alloc` at once, as one that waits
    /// for nothing does, and the end of the delivery allocates nothing.
    void add(EventType type, const Listener& listener);
    void remove(EventType type, const Listener& listener);

    /// Empties every list in place, which also ends a delivery under way, and drops queued changes.
    void clear();

    /// Calls the armed listeners of the event's type in order. Allocates nothing.
    void deliver(const Event& event, Parameters... parameters);

    /// Returns the live list of `type`, or null if it has never had a listener.
    std::shared_ptr<List> find(EventType type) const;

private:
    class Delivery;

    struct Entry {
        EventType type;
        std::shared_ptr<List> listeners;
        /// Disarmed listeners still in the list, which leave it together.
        std::size_t retired = 0;
    };

    enum class Action { Add, Remove };

    struct Change {
        Action action;
        EventType type;
        Listener listener;
    };

    void _request(Change change);
    /// Makes room in the list of `type` for one more addition than are waiting for it.
    void _reserveFor(EventType type);
    bool _mustWait(EventType type) const;
    void _apply(const Change& change);
    void _doModifyListnerTable();
    Entry* _findEntry(EventType type);
    static void _dropRetired(Entry& entry);

    /// A dispatcher has a handful of types, so a scan beats a hash.
    std::vector<Entry> _entries;
    std::vector<Change> _queuedChanges;
    const Delivery* _innermostDelivery = nullptr;
};

/// Everything that a dispatcher keeps once it has a listener. Deliveries share it, so a listener
/// may destroy the dispatcher; subscriptions watch it, so they may outlive the dispatcher.
struct ListenerTables {
    void clear() {
        plain.clear();
        oneParameter.clear();
    }

    ListenerTable<> plain;
    ListenerTable<const std::shared_ptr<object::IObject>&> oneParameter;
};

}  // namespace orvex::base::event
